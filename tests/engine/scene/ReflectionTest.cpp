// Fields kept in a component's own parts (reached through a chain of member pointers) load
// from content, write back, copy with templates and fail to load exactly like the
// component's direct fields, under the keys the component lists them by.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Template.h"
#include "support/EngineFixture.h"

namespace {

struct Stride {
  float fSpeed = 1.0f;
  int32_t iLane = 0;
};

struct Gear {
  struct Sensor {
    engine::SceneNode* target = nullptr;
    engine::Vec3 v3Scale{1, 1, 1};
  };
  Sensor sensor;
  bool bOn = true;
};

class Parted : public engine::Component {
  ENGINE_COMPONENT_INLINE(Parted)

 public:
  float fDirect = 0.0f;
  Stride stride;
  Gear gear;

  static void describe(engine::TypeBuilder<Parted>& t) {
    t.field<&Parted::fDirect>("fDirect")
        .field<&Parted::stride, &Stride::fSpeed>("fSpeed")
        .field<&Parted::stride, &Stride::iLane>("iLane")
        .field<&Parted::gear, &Gear::bOn>("bOn")
        .field<&Parted::gear, &Gear::sensor, &Gear::Sensor::target>("tTarget")
        .field<&Parted::gear, &Gear::sensor, &Gear::Sensor::v3Scale>("v3Scale");
  }
};

struct PartedFields : testing_support::EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    engine::ComponentRegistry::global().add<Parted>();
  }
  static nlohmann::json written(const Parted& p, const char* key) {
    const engine::FieldInfo* f = Parted::staticType().findField(key);
    nlohmann::json out;
    if (f) f->codec->write(f->constAddress(p), out);
    return out;
  }
};

TEST_F(PartedFields, LoadWriteAndCopyUnderTheComponentsOwnKeys) {
  dir.write("templates/Runner.json", R"({"name": "Runner", "components": [
      {"type": "Parted", "fDirect": 2, "fSpeed": 7.5, "iLane": -1, "bOn": false,
       "tTarget": "Mark", "v3Scale": [1, 0.5, 2]}],
    "children": [{"name": "Mark"}]})");
  const engine::Template* t = scene().loadTemplate("Runner");
  ASSERT_NE(t, nullptr);
  const Parted* loaded = t->getComponent<Parted>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->fDirect, 2.0f);
  EXPECT_EQ(loaded->stride.fSpeed, 7.5f);
  EXPECT_EQ(loaded->stride.iLane, -1);
  EXPECT_FALSE(loaded->gear.bOn);
  EXPECT_EQ(loaded->gear.sensor.v3Scale, (engine::Vec3{1, 0.5f, 2}));

  engine::SceneNode& copy = scene().instantiate(*t);
  const Parted* p = copy.getComponent<Parted>();
  // Each key reaches its own member: a copy that mixed up two parts would show here.
  EXPECT_EQ(p->stride.fSpeed, 7.5f);
  EXPECT_EQ(p->stride.iLane, -1);
  EXPECT_FALSE(p->gear.bOn);
  // A node reference two parts deep follows the copy, as a direct one does.
  EXPECT_EQ(p->gear.sensor.target, copy.child("Mark"));
  EXPECT_EQ(written(*p, "fSpeed"), 7.5);
  EXPECT_EQ(written(*p, "iLane"), -1);
  EXPECT_EQ(written(*p, "v3Scale"), nlohmann::json::parse("[1.0, 0.5, 2.0]"));
}

TEST_F(PartedFields, AWrongTypeIsReportedUnderTheFieldsKey) {
  try {
    loadScene(R"({"nodes": [{"name": "A", "components": [{"type": "Parted", "iLane": 0.5}]}]})");
    FAIL() << "loaded without complaint";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("/nodes/0/components/0/iLane: expected integer"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
