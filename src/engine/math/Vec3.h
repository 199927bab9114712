// Vectors of 32-bit floats for positions, directions, scales and Euler angles in degrees,
// and the clamped interpolation helpers the game smooths its motion with.
#pragma once

#include <cmath>

namespace engine {

// t clamped to [0, 1], as the game's smoothing relies on.
inline float clamp01(float t) {
  // A NaN fails both tests and comes back as NaN; every other input ends inside the range.
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
// Expects lo <= hi. With the two swapped, a v below lo gives lo and everything else gives hi.
inline float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
// Stops at the ends instead of running past them: from 2 to 6, t = 0.25 gives 3 and t = 1.5 gives
// 6, not 8.
inline float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // No test for zero here: the caller makes sure of s, as normalized() does with its length test.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec2&) const = default;

  // Saves the square root where only a comparison of lengths is needed; compare it with a squared
  // limit.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Length 1, or zero for a vector shorter than 0.00001 (no division by almost nothing).
  Vec2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
  }
  static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
  static Vec2 lerp(Vec2 a, Vec2 b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  // Exact, component by component, with no tolerance: results of different calculations rarely
  // compare equal, and a NaN equals nothing.
  constexpr bool operator==(const Vec3&) const = default;

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Length 1, or zero for a vector shorter than 0.00001.
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
  }
  static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters: right × up gives forward, up × right gives its opposite. Parallel vectors
  // give zero, so test the length before using the result as an axis.
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Component by component, so the result stays a vector; dot() adds the same three products up.
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 lerp(Vec3 a, Vec3 b, float t) {
    // Clamped once for all three components. The path is a straight line, so a blend of two
    // directions gets shorter: halfway from right() to up() is (0.5, 0.5, 0), length about 0.71.
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
};

inline constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
inline constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}

}  // namespace engine
