// A camera on a scene node: how it projects the world (perspective or orthographic), which
// layers it draws, its draw order and how it clears. The renderer draws with its matrices; the
// game maps world points to screen pixels and casts rays through pixels with it. The camera
// looks along its node's +z with the node's +y up (left-handed world); node scale is ignored.
#pragma once

#include <optional>

#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/render/OptionalVec3Field.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
  ENGINE_COMPONENT(Camera)

 public:
  static void describe(TypeBuilder<Camera>& t);

  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Vertical field of view in degrees, in (0, 180); other values are refused with a log line.
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees);
  // Half the vertical view height in world units, above 0; other values are refused.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float halfHeight);
  // When above 0, an orthographic camera shows at least this half width in world units as
  // well as the half height above: on a screen narrower than that area it keeps the width and
  // shows more height, on a wider one (landscape) it keeps the height and shows more width, so
  // a HUD laid out for the area stays whole and in proportion on any screen.
  float orthographicHalfWidth() const { return orthographicHalfWidth_; }
  void setOrthographicHalfWidth(float halfWidth) { orthographicHalfWidth_ = halfWidth; }
  // Half the view height an orthographic camera shows on a screen of that aspect (w / h).
  float orthographicHalfHeight(float aspect) const;
  // Distances along the view direction in world units, 0 < near < far; a bad pair is refused.
  float nearClip() const { return nearClip_; }
  float farClip() const { return farClip_; }
  void setClipPlanes(float nearClip, float farClip);

  // Bit n set: layer n is drawn. -1 (every bit) draws all layers.
  int cullingMask() const { return cullingMask_; }
  void setCullingMask(int mask) { cullingMask_ = mask; }
  // False for layers outside 0..31.
  bool seesLayer(int layer) const;

  // Draw order: lower depth draws first, so higher depths draw on top.
  int depth() const { return depth_; }
  void setDepth(int depth) { depth_ = depth; }
  // RGB 0..1 the frame is cleared to before this camera draws; none keeps the colour below.
  const std::optional<Vec3>& clearColor() const { return clearColor_; }
  void setClearColor(std::optional<Vec3> rgb) { clearColor_ = rgb; }
  // Clear only depth and draw over what the cameras below drew (the HUD camera).
  bool clearDepthOnly() const { return clearDepthOnly_; }
  void setClearDepthOnly(bool depthOnly) { clearDepthOnly_ = depthOnly; }

  // World to GL eye space (right-handed, looking down -z): the node's world position and
  // rotation inverted, with z mirrored so that the camera's +z becomes eye -z.
  Mat4 viewMatrix() const;
  // Eye space to GL clip space, clip z in [-1, 1] from near to far. `aspect` is width ÷ height.
  // Together with the mirrored view this keeps the winding of triangles as seen in the world.
  Mat4 projectionMatrix(float aspect) const;

  // Pixels on a screen of that size: x to the right and y up from the lower left corner,
  // (screenW, screenH) the upper right corner; z is the distance in world units along the view
  // direction, negative for points behind the camera.
  Vec3 worldToScreenPoint(Vec3 world, int screenW, int screenH) const;
  // The ray through a pixel (same pixel convention): it starts on the near plane and has a
  // unit direction; an orthographic camera's rays all run along its forward axis.
  Ray screenPointToRay(Vec2 pixel, int screenW, int screenH) const;
  // The same on the engine's current screen size (input state); only for cameras in a scene.
  Vec3 worldToScreenPoint(Vec3 world) const;
  Ray screenPointToRay(Vec2 pixel) const;

  void onCreate() override;

 private:
  bool orthographic_ = false;
  float fieldOfView_ = 60.0f;
  float orthographicSize_ = 5.0f;
  float orthographicHalfWidth_ = 0.0f;
  float nearClip_ = 0.3f;
  float farClip_ = 1000.0f;
  int cullingMask_ = -1;
  int depth_ = 0;
  std::optional<Vec3> clearColor_;
  bool clearDepthOnly_ = false;
};

}  // namespace engine
