// The singleton base and the managers' uniqueness guard: found or created on first use, kept
// across scene loads, a second copy in a reloaded scene removing itself (after which Instance
// gives nothing), and nothing handed out or created once the application quits.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/AdsManager.h"
#include "services/GameServiceManager.h"
#include "services/ScriptedAdvertising.h"
#include "services/ScriptedGameServices.h"

namespace {

using services::AdsManager;
using services::GameServiceManager;
using services::Nox_HUD;
using services::Nox_Popup;

// Checks how the service singletons are found, made, kept and given up. The typed tests run the
// same cases for AdsManager and GameServiceManager through TypeParam, with ManagerTraits reaching
// each type's static Ins and countOf counting the components in the scene. The overlay tests do
// the same kind of checks on Nox_HUD and Nox_Popup. The singletons' state is static, so every test
// relies on the fixture's resets to start without an instance.
template <class T>
int countOf(engine::Scene& scene) {
  int n = 0;
  for (engine::Component* c : scene.orderedComponents())
    if (dynamic_cast<T*>(c)) ++n;
  return n;
}

// Only declared, so a type added to Managers without its own specialization fails to compile.
template <class T>
struct ManagerTraits;
template <>
struct ManagerTraits<AdsManager> {
  static AdsManager* ins() { return AdsManager::Ins; }
};
template <>
struct ManagerTraits<GameServiceManager> {
  static GameServiceManager* ins() { return GameServiceManager::Ins; }
};

template <class T>
struct ManagerSingleton : services_test::ServicesFixture {
  // The platform is given the address of ads, so it is a fixture member: TearDown resets the
  // platform before the members are destroyed.
  services::ScriptedAdvertising ads;
  services::ScriptedGameServices games;
  void SetUp() override {
    ServicesFixture::SetUp();
    // Has to follow the base SetUp, which resets the platform and would drop the scripted
    // services.
    services::ServicePlatform::useAdvertising(&ads);
    services::ServicePlatform::useGameServices(games.clients());
  }
};

using Managers = ::testing::Types<AdsManager, GameServiceManager>;
TYPED_TEST_SUITE(ManagerSingleton, Managers);

TYPED_TEST(ManagerSingleton, SecondCopyInAReloadedSceneRemovesItselfAndInstanceThenGivesNothing) {
  const std::string type = TypeParam::staticType().name();
  this->loadScene(R"({"nodes": [{"name": "Services", "components": [{"type": ")" + type +
                  R"("}]}]})");
  this->frames(1);
  TypeParam* first = TypeParam::Instance(this->scene());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ManagerTraits<TypeParam>::ins(), first);
  EXPECT_TRUE(first->node().keepAcrossLoads());

  this->reload();  // the file's copy comes back and finds Ins set
  this->frames(1);

  EXPECT_EQ(countOf<TypeParam>(this->scene()), 1);
  EXPECT_EQ(this->scene().template findComponent<TypeParam>(), first);
  EXPECT_EQ(ManagerTraits<TypeParam>::ins(), first);
  // Ins and Instance part here: Ins still points to the first manager, yet Instance returns null
  // although that manager is alive. Callers have to be ready for null.
  EXPECT_FALSE(TypeParam::HasInstance());
  EXPECT_EQ(TypeParam::Instance(this->scene()), nullptr);
  // Asking again must not make a replacement either.
  EXPECT_EQ(countOf<TypeParam>(this->scene()), 1);
}

TYPED_TEST(ManagerSingleton, CreatedOnFirstUseOnATopNodeNamedAfterTheTypeAndKept) {
  size_t roots = this->scene().rootCount();
  TypeParam* made = TypeParam::Instance(this->scene());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(this->scene().rootCount(), roots + 1);
  EXPECT_EQ(made->node().name(), TypeParam::staticType().name());
  EXPECT_EQ(made->node().parent(), nullptr);
  EXPECT_EQ(TypeParam::Instance(this->scene()), made);

  // The new scene has no manager in its file, so finding the same one afterwards shows that it was
  // kept.
  this->loadScene(R"({"nodes": [{"name": "Other"}]})");
  this->frames(1);
  EXPECT_EQ(TypeParam::Instance(this->scene()), made);
  EXPECT_EQ(countOf<TypeParam>(this->scene()), 1);
}

TYPED_TEST(ManagerSingleton, InstanceWhileQuittingGivesNothingAndCreatesNoNode) {
  TypeParam* made = TypeParam::Instance(this->scene());
  ASSERT_NE(made, nullptr);
  this->frames(1);
  this->engine->quit();
  size_t roots = this->scene().rootCount();
  EXPECT_EQ(TypeParam::Instance(this->scene()), nullptr);
  EXPECT_EQ(this->scene().rootCount(), roots);
  // The manager is still in the scene, so the null above comes from quitting and not from a
  // missing component.
  EXPECT_EQ(countOf<TypeParam>(this->scene()), 1);
}

using Overlays = services_test::ServicesFixture;

// The overlays have no uniqueness guard: a copy found in the scene is taken as it is.
TEST_F(Overlays, InstanceTakesTheActiveCopyInTheSceneFirst) {
  // Placed before the first Instance call, which would otherwise create a node of its own.
  Nox_HUD& placed = scene().createNode("Hud").addComponent<Nox_HUD>();
  EXPECT_EQ(Nox_HUD::Instance(scene()), &placed);
  EXPECT_TRUE(placed.node().keepAcrossLoads());
  EXPECT_EQ(Nox_Popup::Instance(scene())->node().name(), "Nox_Popup");
}

TEST_F(Overlays, DestroyingAnyCopyEndsInstanceForGood) {
  Nox_Popup* popup = Nox_Popup::Instance(scene());
  scene().destroy(popup->node());
  // Runs a frame so that the pending destruction is carried out before the flag is read.
  frames(1);
  EXPECT_TRUE(Nox_Popup::IsDestroyed());
  size_t roots = scene().rootCount();
  EXPECT_EQ(Nox_Popup::Instance(scene()), nullptr);
  EXPECT_EQ(scene().rootCount(), roots);
}

}  // namespace
