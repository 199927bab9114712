// The game's models drawn by the GL renderer in a hidden window: the skinned prisoner in the
// key pose of every clip his animator has, and the police car with its lights. Pixels are
// checked where the camera puts the figure, and every frame is kept as a PNG under
// build/render-frames to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GlWindowFixture.h"
#include "engine/EngineComponents.h"
#include "engine/animation/Animator.h"
#include "engine/loop/Engine.h"
#include "engine/model/GltfWriter.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowCaster.h"
#include "engine/scene/ContentLibrary.h"

namespace engine {
namespace {

const std::filesystem::path kScenes =
    std::filesystem::path(GETAWAY_SOURCE_DIR) / "tests" / "engine" / "render" / "scenes";

bool overalls(Rgb c) {
  return c.r > 140 && c.g > 40 && c.g < 150 && c.b < 60 && c.r > c.g + 60;
}
bool redGlow(Rgb c) {
  return c.r > 200 && c.g < 90 && c.b < 90;
}
bool blueGlow(Rgb c) {
  return c.b > 200 && c.r < 110 && c.g < 150;
}

class ModelFrame : public GlWindowFixture {
 protected:
  static constexpr int kW = 480, kH = 640;

  void SetUp() override {
    openWindow(kW, kH);
    if (IsSkipped() || HasFatalFailure()) return;
    auto content = std::make_unique<ContentLibrary>(kScenes / "templates");
    content->setAssetsDir(defaultAssetsDir());
    startEngine(std::move(content));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(1.0 / 60.0);
  }
};

struct KeyPose {
  const char* state;
  float at;  // seconds into the clip
};

TEST_F(ModelFrame, ThePrisonerTakesEveryClipsKeyPose) {
  engine_->loadScene(kScenes / "prisoner.json");
  Animator& animator = *engine_->scene().find("Prisoner")->getComponent<Animator>();
  const KeyPose poses[] = {{"idle", 1.2f},    {"run", 0.0f},   {"run", 0.32f},  {"jump", 0.38f},
                           {"slide", 0.6f},   {"glide", 0.1f}, {"left", 0.15f}, {"right", 0.15f},
                           {"stumble", 0.2f}, {"death", 1.0f}};
  int standingTop = 0;
  for (const KeyPose& pose : poses) {
    SCOPED_TRACE(pose.state);
    animator.play(pose.state);
    animator.setSpeed(1.0f);
    const int steps = static_cast<int>(pose.at * 60.0f + 0.5f);
    frames(steps > 0 ? steps : 1);
    animator.setSpeed(0.0f);
    frames(1);
    Frame f(w_, h_);
    f.save(std::string("prisoner_") + pose.state + "_" +
           std::to_string(static_cast<int>(pose.at * 100)) + ".png");
    // The overalls fill a good part of the figure, whatever the pose.
    EXPECT_GT(f.count(overalls), 1500);
    const auto [lo, hi] = f.rows(overalls);
    if (std::string(pose.state) == "idle") standingTop = hi;
    // Ducked and fallen, the body is far lower than standing.
    if (std::string(pose.state) == "slide" || std::string(pose.state) == "death") {
      EXPECT_LT(hi, standingTop - 80) << "the overalls reach row " << hi;
    }
  }
  // The whole figure in one skinned draw.
  EXPECT_LE(renderer_->drawCalls(), 3);
}

// The skinned prisoner casts his flattened shadow as instanced casters do: with the light
// falling along +x as well as down, the ground beside him towards +x darkens, and only when he
// is a caster.
TEST_F(ModelFrame, TheSkinnedPrisonerCastsHisShadowOnlyAsACaster) {
  int ground[2] = {0, 0};
  for (const bool casts : {false, true}) {
    engine_->loadScene(kScenes / "prisoner.json");
    SceneNode& prisoner = *engine_->scene().find("Prisoner");
    if (casts) prisoner.addComponent<ShadowCaster>();
    renderer_->lighting().direction = {1, -1, 0};
    renderer_->lighting().shadows = true;
    renderer_->lighting().fogStart = 500;
    renderer_->lighting().fogEnd = 600;
    engine_->renderSettings().fog = true;  // shadows belong to the fogged world camera
    frames(2);
    Frame f(w_, h_);
    if (casts) f.save("prisoner_shadow.png");
    const Vec3 beside = engine_->scene()
                            .find("Main Camera")
                            ->getComponent<Camera>()
                            ->worldToScreenPoint({3.0f, 0, 0}, w_, h_);
    const Rgb c = f.at(static_cast<int>(beside.x), static_cast<int>(beside.y));
    ground[casts ? 1 : 0] = c.r + c.g + c.b;
  }
  EXPECT_LT(ground[1], ground[0] - 60) << "no shadow beside the prisoner";
}

TEST_F(ModelFrame, ThePoliceCarFlashesRedThenBlue) {
  engine_->loadScene(kScenes / "police_car.json");
  frames(3);  // the red half of the flash
  Frame red(w_, h_);
  red.save("police_car_red.png");
  frames(15);  // a quarter second on: the blue half
  Frame blue(w_, h_);
  blue.save("police_car_blue.png");
  EXPECT_GT(red.count(redGlow), 150);
  EXPECT_GT(blue.count(blueGlow), 150);
  EXPECT_GT(red.count(redGlow), 3 * red.count(blueGlow) + 20);
  EXPECT_GT(blue.count(blueGlow), 3 * blue.count(redGlow) + 20);
}

// A quad 6 m wide facing the camera from 10 m, its u running from `u0` on the left edge to `u1`
// on the right, textured red on the left half of its picture and blue on the right; drawn
// once, giving the colour at each of `xs` (metres across the quad).
class PictureFrame : public ModelFrame {
 protected:
  std::vector<Rgb> draw(float u0, float u1, ModelSampler sampler, std::initializer_list<float> xs,
                        const std::string& png) {
    ModelData m;
    m.textures.push_back({2, 1, {230, 20, 20, 255, 20, 20, 230, 255}, sampler});
    m.materials.push_back({"picture", {1, 1, 1, 1}, {}, 0});
    ModelPrimitive p;
    p.material = 0;
    p.hasUv = true;
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2 c : corners) {
      ModelVertex v;
      v.position = {c.x * 3, c.y * 3, 0};
      v.normal = {0, 0, -1};
      v.uv = {c.x < 0 ? u0 : u1, c.y < 0 ? 1.0f : 0.0f};
      p.vertices.push_back(v);
    }
    p.indices = {0, 2, 1, 0, 3, 2};
    m.meshes.push_back({"quad", {p}});
    m.nodes.push_back({"Quad", -1, {}, {}, {}, {1, 1, 1}, 0, -1});
    m.roots = {0};
    const std::filesystem::path dir =
        std::filesystem::path(GETAWAY_BUILD_DIR) / "model-frame-assets";
    std::filesystem::create_directories(dir / "models");
    std::string error;
    std::ofstream(dir / "models" / (png + ".glb"), std::ios::binary) << writeGlb(m, error);
    std::ofstream(dir / (png + ".json")) << R"({"nodes": [
      {"name": "Main Camera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "fieldOfView": 40, "clearColor": [0, 0, 0]}]},
      {"name": "Quad", "components": [{"type": "MeshRenderer", "shape": 5,
       "model": "models/)" + png + R"(.glb", "color": [1, 1, 1]}]}]})";
    engine_->content().setAssetsDir(dir);
    engine_->loadScene(dir / (png + ".json"));
    frames(1);
    Frame f(w_, h_);
    f.save(png + ".png");
    const Camera& camera = *engine_->scene().find("Main Camera")->getComponent<Camera>();
    std::vector<Rgb> out;
    for (const float x : xs) {
      const Vec3 at = camera.worldToScreenPoint({x, 0, 0}, w_, h_);
      out.push_back(f.at(static_cast<int>(at.x), static_cast<int>(at.y)));
    }
    return out;
  }
};

bool reddish(Rgb c) {
  return c.r > c.b + 60;
}
bool bluish(Rgb c) {
  return c.b > c.r + 60;
}

// A model's texture is sampled across its primitive.
TEST_F(PictureFrame, ATexturedModelShowsItsPicture) {
  const std::vector<Rgb> c = draw(0, 1, {}, {-1.5f, 1.5f}, "textured_model");
  EXPECT_TRUE(reddish(c[0])) << "left " << c[0].r << " " << c[0].g << " " << c[0].b;
  EXPECT_TRUE(bluish(c[1])) << "right " << c[1].r << " " << c[1].g << " " << c[1].b;
}

// With u running -1..2 the picture tiles three times across the quad, or, clamped, stretches
// its edge columns over the outer thirds. Sampled at u -0.25 and 1.25, where tiling shows the
// other half of the picture from clamping.
TEST_F(PictureFrame, TheSamplersWrapModeDecidesWhatLiesOutsideThePicture) {
  const ModelSampler repeat{ModelFilter::Nearest, ModelFilter::Nearest, ModelWrap::Repeat,
                            ModelWrap::Repeat};
  ModelSampler clamp = repeat;
  clamp.wrapS = ModelWrap::ClampToEdge;
  const std::vector<Rgb> tiled = draw(-1, 2, repeat, {-1.5f, 1.5f}, "texture_repeated");
  EXPECT_TRUE(bluish(tiled[0]) && reddish(tiled[1]))
      << "tiled " << tiled[0].r << "," << tiled[0].b << " " << tiled[1].r << "," << tiled[1].b;
  const std::vector<Rgb> held = draw(-1, 2, clamp, {-1.5f, 1.5f}, "texture_clamped");
  EXPECT_TRUE(reddish(held[0]) && bluish(held[1]))
      << "clamped " << held[0].r << "," << held[0].b << " " << held[1].r << "," << held[1].b;
}

bool gold(Rgb c) {
  return c.r > 170 && c.g > 110 && c.b < 80 && c.r > c.b + 110;
}

TEST_F(ModelFrame, PickupsAndObstaclesStandSideBySide) {
  engine_->loadScene(kScenes / "lineup.json");
  frames(2);
  Frame f(w_, h_);
  f.save("pickups_and_obstacles.png");
  EXPECT_GT(f.count(gold), 100) << "no gold coin";
  EXPECT_GT(f.count(redGlow), 0);
  // Static models share their GPU meshes and draw one call a primitive.
  EXPECT_LE(renderer_->drawCalls(), 30);
}

}  // namespace
}  // namespace engine
