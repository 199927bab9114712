// The GL renderer: draws the scene once a frame as the engine's render system. Cameras draw in
// depth order, each with its layer mask and clear; meshes are grouped by mesh and material and
// drawn instanced; 3D text labels are glyph quads in the world; screen labels go on top.
// Needs a current OpenGL 3.3 core context (the window's) for its whole life.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/loop/EngineSystem.h"
#include "engine/math/Vec3.h"
#include "engine/render/ScreenVeil.h"

namespace engine {

// Light and fog; the scene file may set them in settings.render (see onSceneLoaded).
struct Lighting {
  Vec3 direction{0.3f, -1.0f, 0.5f};  // where the light travels, world space (any length)
  Vec3 color{0.85f, 0.85f, 0.8f};     // RGB 0..1
  Vec3 ambient{0.35f, 0.35f, 0.4f};   // RGB 0..1, added everywhere
  // Fog colour; by default the clear colour of the first camera that has one.
  bool fogColorSet = false;
  Vec3 fogColor{0.6f, 0.7f, 0.8f};
  float fogStart = 30.0f;  // world units from the camera where fog begins
  float fogEnd = 150.0f;   // where it hides everything; the camera draws nothing beyond
  // Ambient from below (the hemisphere's ground side); by default the same as `ambient`.
  bool groundAmbientSet = false;
  Vec3 groundAmbient{0.3f, 0.28f, 0.25f};
  // A sky drawn behind everything instead of the camera's clear colour: a gradient from the
  // horizon (also the fog's colour) to the zenith, the sun where the light comes from, and a
  // hazy skyline of distant blocks.
  bool sky = false;
  Vec3 skyTop{0.25f, 0.5f, 0.9f};
  Vec3 skyHorizon{0.75f, 0.85f, 0.95f};
  Vec3 sunColor{1.0f, 0.9f, 0.7f};
  Vec3 skylineColor{0.55f, 0.62f, 0.75f};
  // Where the sun's disc shows, towards it (any length); zero: where the light comes from.
  Vec3 sunDirection{0, 0, 0};
  // How far the far ground drops out of sight, 1 / world units (0 flat; 0.002 a gentle bend).
  float bend = 0.0f;
  // Shadows of the shadow casters' meshes, flattened along the light onto the plane at
  // `shadowHeight` (just above the road and its markings), in `shadowColor` at `shadowAlpha`.
  bool shadows = false;
  float shadowHeight = 0.07f;
  Vec3 shadowColor{0.1f, 0.1f, 0.16f};
  float shadowAlpha = 0.35f;
};

class Renderer : public EngineSystem {
 public:
  // Compiles the shaders and builds the primitive meshes in the current GL context. A font that
  // cannot be loaded gives one log line, and text is then skipped. Null, with `error` set, when
  // the GL context cannot run the renderer.
  static std::unique_ptr<Renderer> create(std::string& error,
                                          const std::filesystem::path& fontFile = {});
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() override;

  // Draws nothing visible once with each program and each set of draw states a frame uses, so
  // that a driver that builds its shader code per state combination at first use (Mesa's
  // software rasteriser does) builds it now, off the first frame. Needs the GL context current
  // on the calling thread, which may be another than the one that draws the frames; leaves no
  // pixel a frame shows (a frame clears first) and touches no game state.
  void prepareShaders();

  void render(Engine& engine) override;
  // Reads settings.render: {"lightDirection": [x,y,z], "lightColor": [r,g,b], "ambientColor":
  // [r,g,b], "groundAmbientColor": [r,g,b], "fogColor": [r,g,b], "fogStart": d, "fogEnd": d,
  // "sky": true|false, "skyTopColor", "skyHorizonColor", "sunColor", "skylineColor": [r,g,b],
  // "sunDirection": [x,y,z], "horizonBend": b, "shadows": true|false, "shadowHeight": h,
  // "shadowColor": [r,g,b], "shadowAlpha": a}; each optional. A bad value gives one log line
  // naming the key and keeps the default.
  void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

  // The framebuffer's size in pixels; 0 × 0 (the default) uses the input state's screen size.
  void setFramebufferSize(int width, int height);
  Lighting& lighting() { return lighting_; }
  bool hasFont() const;

  // The 3D scene's share of the framebuffer's width and height, kSceneScaleMin..1 (values
  // outside are held to it). Below 1 the cameras that clear the colour draw into a smaller
  // picture, stretched over the framebuffer before the overlay cameras (the HUD), screen labels
  // and screen controls draw at full size. 1 until set.
  static constexpr float kSceneScaleMin = 0.5f;
  void setSceneScale(float scale);
  float sceneScale() const { return sceneScale_; }

  // Asked at the start of each frame with the framebuffer's size: what the controls drawn after
  // the renderer (by the screen-control drawer) do to all of it. A see-through cover over the
  // whole screen is folded into every colour the renderer draws, and the drawer leaves it out;
  // behind an opaque one the 3D scene and the screen labels are not drawn at all, and the
  // framebuffer is only cleared. Unset, everything is drawn as it is.
  using CoverTest = std::function<ScreenVeil(Engine& engine, int width, int height)>;
  void setScreenCover(CoverTest covers) { screenCover_ = std::move(covers); }

  // GL draw calls of the last frame (clears not counted), and the instances they drew.
  int drawCalls() const { return drawCalls_; }
  int instancesDrawn() const { return instancesDrawn_; }

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  Lighting lighting_;
  float sceneScale_ = 1.0f;
  CoverTest screenCover_;
  int drawCalls_ = 0;
  int instancesDrawn_ = 0;
};

}  // namespace engine
