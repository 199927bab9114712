// The frame-rate label (mean of per-frame rates over half-second intervals) and the back key.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/render/ScreenTextLabel.h"
#include "game/presentation/BackPress.h"
#include "game/presentation/framespersecond.h"
#include "support/EngineFixture.h"

namespace {

struct FrameRate : testing_support::EngineFixture {
  engine::ScreenTextLabel* label = nullptr;
  game::framespersecond* fps = nullptr;
  void SetUp() override {
    EngineFixture::SetUp();
    auto& n = scene().createNode("FPS");
    label = &n.addComponent<engine::ScreenTextLabel>();
    label->setText("--");
    fps = &n.addComponent<game::framespersecond>();
  }
};

TEST_F(FrameRate, KeepsTheSceneTextUntilTheFirstIntervalEnds) {
  frames(29);  // 29/60 s: the interval is not over
  EXPECT_EQ(label->text(), "--");
  frames(1);  // the frame that reaches 0.5 s closes it
  EXPECT_EQ(label->text(), "60");
}

TEST_F(FrameRate, ShowsTheMeanOfTheRatesNotFramesOverTime) {
  // An interval that closes after six frames of each length.
  fps->updateInterval = 0.26f;
  for (int i = 0; i < 6; ++i) {
    frames(1, 1.0 / 30.0);
    frames(1, 1.0 / 90.0);
  }
  EXPECT_EQ(fps->frames, 0);
  EXPECT_NEAR(fps->FPS, 60.0f, 0.01f);  // while 45 frames a second is the true rate
}

TEST(FrameRateText, UsesTheGeneralNumberForm) {
  EXPECT_EQ(game::formatGeneral(60.0f), "60");
  EXPECT_EQ(game::formatGeneral(59.99999f), "59.99999");
  EXPECT_EQ(game::formatGeneral(12.5f), "12.5");
  EXPECT_EQ(game::formatGeneral(1.0e7f), "1E+07");
}

struct BackKey : testing_support::EngineFixture {
  void TearDown() override {
    engine::Application::resetPlatform();
    engine::Application::resetQuit();
  }
  void holdEscape() {
    std::istringstream in("2 keydown Escape\n");
    device = std::make_unique<engine::ScriptedInput>(engine::parseInputScript(in, "keys"));
    engine->setInputDevice(device.get());
    scene().createNode("Back").addComponent<game::BackPress>();
  }
  std::unique_ptr<engine::ScriptedInput> device;
};

TEST_F(BackKey, QuitsOnAndroidAtTheFirstFrameItIsHeld) {
  engine::Application::setPlatformForTesting(engine::RuntimePlatform::Android);
  holdEscape();
  frames(2);
  EXPECT_FALSE(engine::Application::quitRequested());
  frames(1);
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(BackKey, IsIgnoredOffAndroid) {
  holdEscape();
  frames(5);
  EXPECT_FALSE(engine::Application::quitRequested());
}

}  // namespace
