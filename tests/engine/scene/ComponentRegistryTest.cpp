// A component type's execution order is the one its registry holds now: each registry answers
// for itself, and a changed table is heard at once, however often the type was asked before.
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "support/EngineFixture.h"

namespace {

TEST(ComponentRegistry, EachRegistryAnswersItsOwnPresentOrder) {
  const engine::ComponentType& type = testing_support::Probe::staticType();
  engine::ComponentRegistry a, b;
  a.setExecutionOrder("Probe", -5);
  struct Step {
    engine::ComponentRegistry* registry;
    bool set;   // gives the type `order` first
    int order;  // when set
    int expected;
  };
  const Step steps[] = {
      {&a, false, 0, -5}, {&b, false, 0, 0}, {&a, false, 0, -5}, {&a, true, 7, 7},
      {&b, true, 3, 3},   {&a, false, 0, 7}, {&b, false, 0, 3},  {&b, true, 0, 0},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    if (s.set) s.registry->setExecutionOrder("Probe", s.order);
    EXPECT_EQ(s.registry->executionOrder(type), s.expected) << "step " << i;
  }
}

}  // namespace
