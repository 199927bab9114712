// Small shared assertions.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Vec3.h"

namespace testing_support {

// Compares axis by axis without stopping, so one failure shows every axis that is off.
inline void expectNear(engine::Vec3 a, engine::Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace testing_support
