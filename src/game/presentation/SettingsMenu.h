// The player's settings and the settings menu's texts, on "MenuGroup": sound effects and music
// on or off, the volume, the frame-rate label, reduced camera shake. Each is kept in the
// settings store and applied at once: to the SoundManager's sources, the "FrameRate" label and
// the follow camera's shake. MenuScript calls the toggles from the settings menu's buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
class ScreenTextLabel;
class TextLabel;
}  // namespace engine

namespace game {

class CameraController;
class SoundManager;

class SettingsMenu : public engine::Component {
  ENGINE_COMPONENT(SettingsMenu)

 public:
  // Settings store keys; each holds 0 or 1, the volume a percentage.
  static constexpr const char* kEffectsKey = "SoundEffects";
  static constexpr const char* kMusicKey = "Music";
  static constexpr const char* kVolumeKey = "Volume";
  static constexpr const char* kFrameRateKey = "ShowFrameRate";
  static constexpr const char* kReducedShakeKey = "ReducedShake";
  // Share of the shake a reduced-shake player sees.
  static constexpr float kReducedShakeScale = 0.25f;

  bool bSoundEffects = true;
  bool bMusic = true;
  int32_t iVolume = 100;  // percent of each source's own volume, 0 to 100 in steps of 10
  bool bShowFrameRate = false;
  bool bReducedShake = false;
  SoundManager* hSoundManagerScript = nullptr;
  CameraController* hCameraController = nullptr;
  engine::ScreenTextLabel* tmFrameRateLabel = nullptr;  // on "FrameRate"
  // The button texts of the settings menu, "Settings/Buttons/<button>/Label".
  engine::TextLabel* tmEffectsText = nullptr;
  engine::TextLabel* tmMusicText = nullptr;
  engine::TextLabel* tmVolumeText = nullptr;
  engine::TextLabel* tmFrameRateText = nullptr;
  engine::TextLabel* tmShakeText = nullptr;

  // Whether the frame-rate label shows when the player never chose: off for players, on in
  // tests. `forced` shows it whatever was chosen (the --show-fps option).
  static void setFrameRateShownByDefault(bool shown);
  static void setFrameRateForced(bool forced);

  static void describe(engine::TypeBuilder<SettingsMenu>& t);
  void start() override;
  void update() override;

  virtual void toggleSoundEffects();
  virtual void toggleMusic();
  // Moves the volume by `tens` steps of 10 percent, stopping at 0 and 100.
  virtual void changeVolume(int tens);
  // The volume button: down by 20 percent, from 0 back to 100.
  virtual void cycleVolume();
  virtual void toggleFrameRate();
  virtual void toggleReducedShake();

 private:
  void store(const char* key, int value);
  void apply();
  void showTexts();

  std::vector<engine::AudioSource*> sources_;  // every source of the SoundManager's groups
  std::vector<float> baseVolumes_;             // their volumes as the scene set them
  std::vector<engine::AudioSource*> music_;
  bool pending_ = false;  // apply in the next frame, once every source has started
};

}  // namespace game
