// Camera projection maths. World-to-screen goes through the very matrices the renderer uses, so
// a point lands on the pixel it is drawn at; rays are the exact inverse, worked out in the
// camera's own frame to keep float precision near the far plane.
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneNode.h"

namespace engine {

// Turns a node's placement and a few lens fields into view and projection matrices, and maps
// between world points and screen pixels. Fields filled from content are repaired once in
// onCreate, while the setters refuse bad values through the same three checks, so the maths below
// divides by them without testing again. Points reach the screen through the two matrices, but
// rays are rebuilt from the fields themselves, so a change to the projection has to be made in
// both places to keep them inverse.
ENGINE_DEFINE_COMPONENT(Camera)

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A zero or negative screen size (a minimised window) would divide by zero.
float screenAspect(int w, int h) {
  return static_cast<float>(w > 0 ? w : 1) / static_cast<float>(h > 0 ? h : 1);
}

// Both ends are excluded: the tangent of the half angle is 0 at 0 degrees and runs away at 180.
// NaN fails the comparisons and is refused too.
bool validFieldOfView(float d) {
  return d > 0.0f && d < 180.0f;
}
bool validOrthographicSize(float s) {
  return s > 0.0f && std::isfinite(s);
}
// Far strictly above near keeps the f - n divisors of the projection from being zero.
bool validClipPlanes(float n, float f) {
  return n > 0.0f && f > n && std::isfinite(f);
}

}  // namespace

// Binds the raw members, so values set this way bypass the setters' checks; onCreate makes up for
// that.
void Camera::describe(TypeBuilder<Camera>& t) {
  t.field<&Camera::orthographic_>("orthographic")
      .field<&Camera::fieldOfView_>("fieldOfView")
      .field<&Camera::orthographicSize_>("orthographicSize")
      .field<&Camera::orthographicHalfWidth_>("orthographicHalfWidth")
      .field<&Camera::nearClip_>("nearClip")
      .field<&Camera::farClip_>("farClip")
      .field<&Camera::cullingMask_>("cullingMask")
      .field<&Camera::depth_>("depth")
      .field<&Camera::clearColor_>("clearColor")
      .field<&Camera::clearDepthOnly_>("clearDepthOnly");
}

void Camera::onCreate() {
  // Content is outside input: fix what would make the projection degenerate, and say so.
  if (!validFieldOfView(fieldOfView_)) {
    Log::print("Camera on '", node().path(), "': fieldOfView ", fieldOfView_,
               " is not between 0 and 180 degrees; using 60");
    fieldOfView_ = 60.0f;
  }
  if (!validOrthographicSize(orthographicSize_)) {
    Log::print("Camera on '", node().path(), "': orthographicSize ", orthographicSize_,
               " is not above 0; using 5");
    orthographicSize_ = 5.0f;
  }
  // Both planes are replaced together, since mending one could leave the pair out of order: near 0
  // with far 0.1 would still be wrong with near set to 0.3.
  if (!validClipPlanes(nearClip_, farClip_)) {
    Log::print("Camera on '", node().path(), "': clip planes near ", nearClip_, " far ", farClip_,
               " need 0 < near < far; using 0.3 and 1000");
    nearClip_ = 0.3f;
    farClip_ = 1000.0f;
  }
}

void Camera::setFieldOfView(float degrees) {
  if (!validFieldOfView(degrees)) {
    Log::print("Camera.setFieldOfView: ", degrees, " is not between 0 and 180 degrees; ignored");
    return;
  }
  fieldOfView_ = degrees;
}

void Camera::setOrthographicSize(float halfHeight) {
  if (!validOrthographicSize(halfHeight)) {
    Log::print("Camera.setOrthographicSize: ", halfHeight, " is not above 0; ignored");
    return;
  }
  orthographicSize_ = halfHeight;
}

void Camera::setClipPlanes(float nearClip, float farClip) {
  if (!validClipPlanes(nearClip, farClip)) {
    Log::print("Camera.setClipPlanes: near ", nearClip, " far ", farClip,
               " need 0 < near < far; ignored");
    return;
  }
  nearClip_ = nearClip;
  farClip_ = farClip;
}

bool Camera::seesLayer(int layer) const {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such layers are
  // turned away before the shift.
  if (layer < 0 || layer > 31) return false;
  return ((static_cast<uint32_t>(cullingMask_) >> layer) & 1u) != 0;
}

// Stored by columns: the rows are the camera's right, up and negated forward axes, and the last
// column is the position seen along them. With an unrotated camera at (0, 0, -10), the world
// origin gets eye z -10, ten units in front.
Mat4 Camera::viewMatrix() const {
  Vec3 p = node().position();
  Quat q = node().rotation();
  Vec3 r = q * Vec3::right();
  Vec3 u = q * Vec3::up();
  Vec3 f = q * Vec3::forward();
  Mat4 v;
  v.m[0] = r.x;
  v.m[4] = r.y;
  v.m[8] = r.z;
  v.m[12] = -Vec3::dot(r, p);
  v.m[1] = u.x;
  v.m[5] = u.y;
  v.m[9] = u.z;
  v.m[13] = -Vec3::dot(u, p);
  v.m[2] = -f.x;
  v.m[6] = -f.y;
  v.m[10] = -f.z;
  v.m[14] = Vec3::dot(f, p);
  v.m[3] = v.m[7] = v.m[11] = 0.0f;
  v.m[15] = 1.0f;
  return v;
}

// With half width 4 and size 5, an aspect of 0.5 needs 4 / 0.5 = 8, so the height grows to 8; an
// aspect of 2 needs only 2, so 5 stands and the half width shown is 10.
float Camera::orthographicHalfHeight(float aspect) const {
  if (orthographicHalfWidth_ > 0.0f && aspect > 0.0f)
    return std::max(orthographicHalfWidth_ / aspect, orthographicSize_);
  return orthographicSize_;
}

Mat4 Camera::projectionMatrix(float aspect) const {
  // Written as a negated test so that NaN also falls back to 1.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  float n = nearClip_;
  float f = farClip_;
  Mat4 p;
  if (orthographic_) {
    float h = orthographicHalfHeight(aspect);
    // This branch leaves m[15] at Mat4's default, which must be 1 so that clip w stays 1 and
    // nothing shrinks with distance.
    p.m[0] = 1.0f / (h * aspect);
    p.m[5] = 1.0f / h;
    p.m[10] = -2.0f / (f - n);
    p.m[14] = -(f + n) / (f - n);
  } else {
    float c = 1.0f / std::tan(fieldOfView_ * 0.5f * kDegToRad);
    p.m[0] = c / aspect;
    p.m[5] = c;
    p.m[10] = (f + n) / (n - f);
    // Makes clip w the distance in front of the camera, which the later divide uses for
    // foreshortening. At distance n, clip z works out to -n and so to -1 after the divide; at f it
    // gives 1.
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * f * n / (n - f);
    p.m[15] = 0.0f;
  }
  return p;
}

Vec3 Camera::worldToScreenPoint(Vec3 world, int screenW, int screenH) const {
  float w = static_cast<float>(screenW > 0 ? screenW : 1);
  float h = static_cast<float>(screenH > 0 ? screenH : 1);
  Vec4 c =
      (projectionMatrix(screenAspect(screenW, screenH)) * viewMatrix()).transformHomogeneous(world);
  // A point in the camera's own plane has clip w 0; keep the result finite.
  constexpr float kTiny = 1e-12f;
  if (std::fabs(c.w) < kTiny) c.w = c.w < 0.0f ? -kTiny : kTiny;
  // Measured in the world rather than taken from clip z, which is not linear in distance under
  // perspective.
  float depth = Vec3::dot(world - node().position(), node().forward());
  return {(c.x / c.w * 0.5f + 0.5f) * w, (c.y / c.w * 0.5f + 0.5f) * h, depth};
}

Ray Camera::screenPointToRay(Vec2 pixel, int screenW, int screenH) const {
  float w = static_cast<float>(screenW > 0 ? screenW : 1);
  float h = static_cast<float>(screenH > 0 ? screenH : 1);
  float aspect = w / h;
  float ndcX = pixel.x / w * 2.0f - 1.0f;
  float ndcY = pixel.y / h * 2.0f - 1.0f;
  Vec3 p = node().position();
  Quat q = node().rotation();
  if (orthographic_) {
    const float half = orthographicHalfHeight(aspect);
    // Parallel rays differ only in their origin, so the pixel's offset goes into the starting
    // point on the near plane.
    Vec3 local{ndcX * half * aspect, ndcY * half, nearClip_};
    return {p + q * local, q * Vec3::forward()};
  }
  float t = std::tan(fieldOfView_ * 0.5f * kDegToRad);
  // The point seen through the pixel at distance 1. Its z of 1 means that scaling by the near
  // distance lands exactly on the near plane, so it must not be normalised before that. At 90
  // degrees and aspect 2, the middle of the right edge gives (2, 0, 1).
  Vec3 local{ndcX * t * aspect, ndcY * t, 1.0f};
  return {p + q * (local * nearClip_), (q * local).normalized()};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const InputState& in = engine().input();
  return worldToScreenPoint(world, in.screenWidth(), in.screenHeight());
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
  const InputState& in = engine().input();
  return screenPointToRay(pixel, in.screenWidth(), in.screenHeight());
}

}  // namespace engine
