// The screen-control drawer: each frame it lays out the scene's screen controls (text, image,
// button, scroll view), turns the primary pointer into button clicks and scroll-view drags and
// the mouse wheel into scrolling, and draws the controls with Dear ImGui over the 3D frame.
// Made without a GL context it only handles the pointer (headless runs and tests).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/loop/EngineSystem.h"
#include "engine/math/Vec3.h"
#include "engine/render/ScreenVeil.h"

namespace engine {

class ScreenButton;
class ScrollView;

class ScreenRenderer : public EngineSystem {
 public:
  // Pointer handling only; nothing is drawn.
  ScreenRenderer();
  // Pointer handling and drawing in the current GL 3.3 context. A font that cannot be loaded
  // gives one log line and Dear ImGui's built-in font. Null, with `error` set, when the GL
  // context cannot run it.
  static std::unique_ptr<ScreenRenderer> create(std::string& error,
                                                const std::filesystem::path& fontFile = {});
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;
  ~ScreenRenderer() override;

  // Draws nothing visible once in the states the controls are drawn in, so that a driver that
  // builds its shader code per state combination at first use builds it now, off the first
  // frame. Needs the GL context current on the calling thread (any thread); leaves no pixel a
  // frame shows and changes nothing the controls do.
  void prepareShaders();

  void render(Engine& engine) override;
  // Tells the input state whether the pointer lies on a control drawn in the last frame.
  void afterInput(Engine& engine) override;

  // The framebuffer's size in pixels; 0 × 0 (the default) uses the input state's screen size.
  void setFramebufferSize(int width, int height);
  // Mouse wheel notches turned this frame (positive away from the player) with the mouse at
  // `pixel` (origin lower left): the scroll view under it moves.
  void addWheel(float notches, Vec2 pixel);

  // Reference pixels a wheel notch scrolls; pixels a press may move and still be a click.
  static constexpr float kWheelStep = 120.0f;
  static constexpr float kClickSlop = 12.0f;

  int drawCalls() const { return drawCalls_; }

  // Lays out this frame's controls on a `width` × `height` framebuffer and tells what their
  // covers do to all of it. A cover is a shown image control without a picture, drawn as one
  // rectangle with square corners, unclipped by any scroll view, over every pixel (a popup's).
  // Opaque ones hide what is drawn before the controls (the veil hides all); see-through ones
  // are then left out of this frame's drawing, folded into the colours of the controls under
  // them, so the caller must draw what lies under the controls (the 3D scene) with the veil.
  // Clear when nothing is drawn.
  ScreenVeil takeScreenVeil(Engine& engine, int width, int height);

 private:
  struct Impl;
  explicit ScreenRenderer(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  int drawCalls_ = 0;
};

}  // namespace engine
