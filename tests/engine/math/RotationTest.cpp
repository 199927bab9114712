// Rotation conventions the game relies on: yaw turns +z toward +x, z-x-y Euler order, and
// angles read back in [0, 360).
#include <gtest/gtest.h>

#include "support/Expect.h"

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"

using engine::Quat;
using engine::Vec3;

namespace {

using testing_support::expectNear;

// Uses angles whose results are known by hand. A 30 degree yaw puts sin 30 = 0.5 on x and leaves
// cos 30 = 0.866 on z.
TEST(Rotation, AxesFollowTheLeftHandedYUpConvention) {
  expectNear(Quat::euler({0, 90, 0}) * Vec3::forward(), {1, 0, 0});  // yaw: +z toward +x
  expectNear(Quat::euler({0, 30, 0}) * Vec3::forward(), {0.5f, 0, 0.8660254f});
  expectNear(Quat::euler({90, 0, 0}) * Vec3::forward(), {0, -1, 0});  // pitch tips forward down
  expectNear(Quat::euler({0, 0, 90}) * Vec3::right(), {0, 1, 0});     // roll: +x toward +y
}

// The rightmost factor acts first, so the nested products turn v about z, then x, then y. Three
// different angles and an off-axis vector make another order give another result.
TEST(Rotation, EulerAppliesZThenXThenY) {
  Vec3 e{30, 40, 50};
  Vec3 v{0.3f, -0.2f, 0.9f};
  Vec3 stepwise =
      Quat::euler({0, e.y, 0}) * (Quat::euler({e.x, 0, 0}) * (Quat::euler({0, 0, e.z}) * v));
  expectNear(Quat::euler(e) * v, stepwise);
}

struct EulerCase {
  Vec3 set;
  Vec3 readBack;
};

class EulerReadBack : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerReadBack, AnglesComeBackInZeroTo360) {
  Vec3 got = Quat::euler(GetParam().set).eulerAngles();
  expectNear(got, GetParam().readBack, 2e-3f);
  // The tolerance above would accept 360.0 for 359.9999, or a tiny negative for 0, so the
  // half-open range is checked on its own.
  for (float a : {got.x, got.y, got.z}) {
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
  }
}

// x stays well inside 90 degrees either way, so each turn has one expected triple. Whole turns
// drop out: 725 - 720 = 5, and -90 + 360 = 270.
INSTANTIATE_TEST_SUITE_P(Cases, EulerReadBack,
                         ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}},
                                           EulerCase{{0, -90, 0}, {0, 270, 0}},
                                           EulerCase{{0, 360, 0}, {0, 0, 0}},
                                           EulerCase{{0, 725, 0}, {0, 5, 0}},
                                           EulerCase{{-10, 20, -30}, {350, 20, 330}},
                                           EulerCase{{10, 200, 30}, {10, 200, 30}},
                                           EulerCase{{45, 45, 45}, {45, 45, 45}},
                                           EulerCase{{0, -0.0001f, 0}, {0, 359.9999f, 0}}));

// Turns are compared, not angles, because past 90 degrees of x another triple gives the same turn:
// 170 about x equals 10 about x with 180 about both y and z.
TEST(Rotation, AnyEulerTripleRoundTripsToTheSameTurn) {
  for (float x = -170; x < 180; x += 37)
    for (float y = -350; y < 360; y += 53)
      for (float z = -170; z < 180; z += 41) {
        Quat q = Quat::euler({x, y, z});
        Quat back = Quat::euler(q.eulerAngles());
        // Where three axes land fixes a rotation completely, while q and -q differ in every
        // component yet turn alike.
        for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
          Vec3 d = q * axis - back * axis;
          ASSERT_LT(d.magnitude(), 2e-3f) << x << " " << y << " " << z;
        }
      }
  // Straight up or down, where y and z share an axis.
  Quat up = Quat::euler({90, 30, 20});
  // At x = 90 the right axis depends on y - z alone, here 10 degrees, so the angles read back may
  // split it differently.
  Vec3 d = up * Vec3::right() - Quat::euler(up.eulerAngles()) * Vec3::right();
  EXPECT_LT(d.magnitude(), 2e-3f);
}

// Straight down is the awkward target, since opposite directions have no single turning axis; any
// turn that lands there passes.
TEST(Rotation, FromToTakesOneDirectionOntoAnother) {
  for (Vec3 to : {Vec3{0, 1, 0}, Vec3{1, 1, 0}, Vec3{0, -1, 0}, Vec3{0.2f, 0.9f, -0.4f}})
    expectNear(Quat::fromToRotation(Vec3::up(), to) * Vec3::up(), to.normalized());
}

// The matrix scales, then rotates, then translates: (1, 0, 0) becomes (2, 0, 0), is turned by q
// and moved by (1, 2, 3).
TEST(Rotation, TrsMatrixAgreesWithTheQuaternion) {
  Quat q = Quat::euler({10, 20, 30});
  engine::Mat4 m = engine::Mat4::trs({1, 2, 3}, q, {2, 2, 2});
  expectNear(m.transformPoint({1, 0, 0}), Vec3{1, 2, 3} + q * Vec3{2, 0, 0});
  expectNear(m.inverse().transformPoint(m.transformPoint({4, 5, 6})), {4, 5, 6});
}

TEST(Interpolation, LerpClampsItsFraction) {
  EXPECT_FLOAT_EQ(engine::lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(engine::lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(engine::lerp(2, 4, 7), 4);
  EXPECT_EQ(Vec3::lerp({0, 0, 0}, {2, 4, 6}, 1.5f), (Vec3{2, 4, 6}));
  // A zero vector has no direction, so normalizing it must give zero and not a division by zero.
  EXPECT_EQ(Vec3{}.normalized(), Vec3{});
}

}  // namespace
