// The chase as the game scene (assets/scenes/game.json) sets it up: the sound groups in the
// order of their enumerations with the music playing softly, the police car with its animator
// and siren light, and a replayed run in which the chaser closes in on screen behind the
// runner, falls back after six seconds, and the camera pulls back to 35.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/registerComponents.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RollingWheels.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/chase/SirenRotate.h"
#include "game/player/ControllerScript.h"
#include "game/presentation/SoundManager.h"
#include "game/run/InGameScript.h"
#include "support/EngineFixture.h"

namespace {

using engine::Vec3;

struct GameScene : ::testing::Test {
  testing_support::TempDir dir;
  engine::PhysicsWorld physics;
  engine::VirtualAudioDevice audio;
  std::unique_ptr<engine::Engine> engine;
  game::EnemyController* enemy = nullptr;
  game::CameraController* camera = nullptr;
  game::SoundManager* sound = nullptr;
  game::InGameScript* run = nullptr;

  // Loads the game scene; `replay` makes the menus launch the run at once, as after "Play".
  void load(bool replay) {
    app::registerGameComponents();
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    if (replay) engine::SettingsStore::global().setInt("Replay", 1);
    engine::Random::setSeedOverride(7);
    engine = std::make_unique<engine::Engine>();
    engine->setPhysics(&physics);
    engine->setAudio(&audio);
    engine->loadScene((engine::defaultAssetsDir() / "scenes" / "game.json").string());
    // The chase is the subject here, not the obstacles: the track stays clear.
    engine->scene().findPath("PFHandlesGroup")->setActive(false);
    enemy = engine->scene().find("Enemy")->getComponent<game::EnemyController>();
    camera = engine->scene().find("Main Camera")->getComponent<game::CameraController>();
    sound = engine->scene().find("SoundManager")->getComponent<game::SoundManager>();
    run = engine->scene().find("Player")->getComponent<game::InGameScript>();
  }
  void TearDown() override {
    engine.reset();
    engine::Random::setSeedOverride(std::nullopt);
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(1.0 / 60.0);
  }
  // Where a world point shows on a 1280 x 720 screen through the main camera.
  Vec3 onScreen(Vec3 world) const {
    auto* cam = engine->scene().find("Main Camera")->getComponent<engine::Camera>();
    return cam->worldToScreenPoint(world, 1280, 720);
  }
  static bool visible(Vec3 s) { return s.z > 0 && s.x > 0 && s.x < 1280 && s.y > 0 && s.y < 720; }
};

TEST_F(GameScene, SoundGroupsFollowTheirEnumerationsAndTheMusicPlaysSoftly) {
  load(false);
  frames(2);
  auto clipOf = [](engine::AudioSource* s) { return s->clip() ? s->clip()->name() : "none"; };
  auto expect = [&](const std::vector<engine::AudioSource*>& group,
                    std::vector<std::pair<std::string, bool>> clips) {
    ASSERT_EQ(group.size(), clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
      EXPECT_NE(clipOf(group[i]).find(clips[i].first), std::string::npos) << clipOf(group[i]);
      EXPECT_EQ(group[i]->loop(), clips[i].second) << clips[i].first;
    }
  };
  expect(sound->asCharacterSounds, {{"footsteps.wav", true}, {"jump_land.wav", false}});
  expect(sound->asPowerupSounds, {{"coin.wav", false}, {"powerup.wav", false}});
  expect(sound->asMenuSounds, {{"button_tap.wav", false}});
  expect(sound->asEnemySounds, {{"tyres_squeal.wav", false}, {"siren.wav", true}});
  expect(sound->asMusic, {{"music.wav", true}});
  EXPECT_TRUE(sound->asMusic[0]->isPlaying());
  EXPECT_LE(sound->asMusic[0]->volume(), 0.4f);
  sound->stopAllSounds();
  EXPECT_TRUE(sound->asMusic[0]->isPlaying());
}

TEST_F(GameScene, ThePoliceCarHasItsAttackAnimationAndASpinningSirenLight) {
  load(false);
  frames(2);
  ASSERT_NE(enemy->anim, nullptr);
  EXPECT_EQ(enemy->anim, run->Enemyenimator);  // switched off with the pause, on at launch
  const auto& controller = enemy->anim->controller();
  ASSERT_TRUE(controller);
  const int trigger = controller->findTrigger("attack");
  ASSERT_GE(trigger, 0);
  EXPECT_EQ(controller->states()[controller->triggers()[trigger].state].name, "attack");

  engine::SceneNode* enemyNode = engine->scene().find("Enemy");
  auto* siren = enemyNode->getComponentInChildren<game::SirenRotate>();
  ASSERT_NE(siren, nullptr);
  EXPECT_GT(siren->fBackgroundRotateValue, 0.0f);  // turning in the menu already
  // The car is a model: four wheels the rolling component turns, and red and blue glow.
  auto* car = enemyNode->getComponentInChildren<engine::MeshRenderer>();
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->shape, engine::MeshShape::Model);
  ASSERT_TRUE(car->model.model);
  auto* rolling = car->node().getComponent<engine::RollingWheels>();
  ASSERT_NE(rolling, nullptr);
  ASSERT_EQ(rolling->wheels.size(), 4u);
  for (const std::string& wheel : rolling->wheels)
    EXPECT_NE(car->node().find(wheel), nullptr) << wheel;
  int red = 0, blue = 0;
  for (const engine::ModelMaterial& m : car->model.model->materials) {
    red += m.emissive.x > 0.5f && m.emissive.z < 0.2f;
    blue += m.emissive.z > 0.5f && m.emissive.x < 0.2f;
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(blue, 1);
  EXPECT_EQ(camera->fCameraPositionX, -10.0f);
  EXPECT_EQ(camera->fCameraPositionY, 35.0f);
}

TEST_F(GameScene, AReplayedRunShowsTheChaserClosingInThenFallingBackAndTheCameraPullingBack) {
  load(true);
  frames(1);
  ASSERT_FALSE(run->isGamePaused());
  EXPECT_EQ(enemy->iEnemyState,
            game::EnemyState::ClosingIn);  // launched from the menus' start, not undone by ours
  EXPECT_EQ(camera->iCameraState, game::CameraState::Running);
  frames(59);
  EXPECT_TRUE(sound->isPlaying(game::EnemySounds::Siren));
  EXPECT_GT(camera->fCameraDistance, 32.0f);
  EXPECT_LT(camera->fCameraDistance, 35.0f);

  engine::SceneNode* player = engine->scene().find("Player");
  engine::SceneNode* light = engine->scene()
                                 .find("Enemy")
                                 ->getComponentInChildren<game::SirenRotate>()
                                 ->tBackgroundRotation;
  const Vec3 runner = player->find("PlayerRotation/PlayerMesh")->position() + Vec3(0, 6, 0);
  const Vec3 siren = light->position();
  EXPECT_LT(siren.x, runner.x);          // behind him...
  EXPECT_GT(siren.x, runner.x - 30.0f);  // ...and close
  const Vec3 sirenOnScreen = onScreen(siren);
  EXPECT_TRUE(visible(onScreen(runner)));
  EXPECT_TRUE(visible(sirenOnScreen)) << sirenOnScreen.x << " " << sirenOnScreen.y;
  for (float lane : {-16.0f, 0.0f, 16.0f})
    EXPECT_TRUE(visible(onScreen({runner.x + 80.0f, 0.0f, lane}))) << "lane " << lane;

  while (enemy->iEnemyState == game::EnemyState::ClosingIn && engine->clock().time() < 10.0f)
    frames(1);
  EXPECT_NEAR(engine->clock().time(), 6.0f, 0.05f);
  frames(60);
  ASSERT_EQ(enemy->iEnemyState, game::EnemyState::FallingBack)
      << "a stumble on this track would end the chase early";
  EXPECT_GT(enemy->fEnemyPosition, -4.0f);  // falling back
  EXPECT_NEAR(camera->fCameraDistance, 35.0f, 0.01f);
}

}  // namespace
