// Settings are applied in the frame after start-up too, because a music source that plays at
// its own start may start after this component. A setting that cannot be stored still applies
// for this session, with one log line.
#include "game/presentation/SettingsMenu.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/ScreenTextLabel.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "game/chase/CameraController.h"
#include "game/presentation/SoundManager.h"

namespace game {

namespace {
// Both flags are shared by the whole process. The default is read only in start, so it must be set
// before then; the forced flag is read at each apply and shows from the next one on.
bool frameRateByDefault = false;
bool frameRateForced = false;

// Gives null without logging when the node or its label is missing; setText then skips that
// button.
engine::TextLabel* buttonText(engine::Component& c, const char* button) {
  engine::SceneNode* n = c.node().find(std::string("Settings/Buttons/") + button + "/Label");
  return n ? n->getComponent<engine::TextLabel>() : nullptr;
}
void setText(engine::TextLabel* label, const std::string& text) {
  if (label) label->setText(text);
}
const char* onOff(bool on) {
  return on ? "On" : "Off";
}
// Any stored value other than 0 counts as on, and the fallback is used when the key has no value.
bool readFlag(const char* key, bool fallback) {
  return engine::SettingsStore::global().getInt(key, fallback ? 1 : 0) != 0;
}
}  // namespace

ENGINE_DEFINE_COMPONENT(SettingsMenu)

void SettingsMenu::setFrameRateShownByDefault(bool shown) {
  frameRateByDefault = shown;
}

void SettingsMenu::setFrameRateForced(bool forced) {
  frameRateForced = forced;
}

void SettingsMenu::describe(engine::TypeBuilder<SettingsMenu>& t) {
  t.field<&SettingsMenu::bSoundEffects>("bSoundEffects")
      .field<&SettingsMenu::bMusic>("bMusic")
      .field<&SettingsMenu::iVolume>("iVolume")
      .field<&SettingsMenu::bShowFrameRate>("bShowFrameRate")
      .field<&SettingsMenu::bReducedShake>("bReducedShake");
}

void SettingsMenu::start() {
  if (engine::SceneNode* n = scene().find("SoundManager"))
    hSoundManagerScript = n->getComponent<SoundManager>();
  if (engine::SceneNode* n = scene().find("Main Camera"))
    hCameraController = n->getComponent<CameraController>();
  if (engine::SceneNode* n = scene().find("FrameRate"))
    tmFrameRateLabel = n->getComponent<engine::ScreenTextLabel>();
  tmEffectsText = buttonText(*this, "Button_Effects");
  tmMusicText = buttonText(*this, "Button_Music");
  tmVolumeText = buttonText(*this, "Button_Volume");
  tmFrameRateText = buttonText(*this, "Button_FrameRate");
  tmShakeText = buttonText(*this, "Button_Shake");

  bSoundEffects = readFlag(kEffectsKey, true);
  bMusic = readFlag(kMusicKey, true);
  // Integer division drops the last digit before the clamp, which keeps the volume on steps of 10:
  // 87 becomes 80, and 250 becomes 100.
  iVolume = std::clamp(engine::SettingsStore::global().getInt(kVolumeKey, 100) / 10 * 10, 0, 100);
  bShowFrameRate = readFlag(kFrameRateKey, frameRateByDefault);
  bReducedShake = readFlag(kReducedShakeKey, false);

  sources_.clear();
  baseVolumes_.clear();
  music_.clear();
  if (hSoundManagerScript) {
    // Music is among these groups so that the volume reaches it too; music_ below lists the same
    // sources again for switching them on and off.
    for (const auto* group :
         {&hSoundManagerScript->asCharacterSounds, &hSoundManagerScript->asPowerupSounds,
          &hSoundManagerScript->asMenuSounds, &hSoundManagerScript->asEnemySounds,
          &hSoundManagerScript->asMusic})
      for (engine::AudioSource* s : *group)
        if (s) {
          sources_.push_back(s);
          // Entry i here belongs to sources_[i], so both lists must grow together. The volume has
          // to be read before the first apply, which overwrites it with the scaled value.
          baseVolumes_.push_back(s->volume());
        }
    for (engine::AudioSource* s : hSoundManagerScript->asMusic)
      if (s) music_.push_back(s);
  }
  apply();
  pending_ = true;
}

void SettingsMenu::update() {
  if (!pending_) return;
  pending_ = false;
  apply();
}

void SettingsMenu::toggleSoundEffects() {
  bSoundEffects = !bSoundEffects;
  store(kEffectsKey, bSoundEffects);
  // Sounds already playing (the siren, the footsteps) stop with the switch.
  if (!bSoundEffects && hSoundManagerScript) hSoundManagerScript->stopAllSounds();
  apply();
}

void SettingsMenu::toggleMusic() {
  bMusic = !bMusic;
  store(kMusicKey, bMusic);
  apply();
}

void SettingsMenu::changeVolume(int tens) {
  // The clamp absorbs overshoot: from 20, a step of -3 gives -10 and ends at 0.
  iVolume = std::clamp(iVolume + tens * 10, 0, 100);
  store(kVolumeKey, iVolume);
  apply();
}

void SettingsMenu::cycleVolume() {
  // From 100 the presses give 80, 60, 40, 20, 0 and then 100 again. An odd step such as 10 would
  // fall to -10, so it stops at 0 first.
  iVolume = iVolume <= 0 ? 100 : std::max(0, iVolume - 20);
  store(kVolumeKey, iVolume);
  apply();
}

void SettingsMenu::toggleFrameRate() {
  bShowFrameRate = !bShowFrameRate;
  store(kFrameRateKey, bShowFrameRate);
  apply();
}

void SettingsMenu::toggleReducedShake() {
  bReducedShake = !bReducedShake;
  store(kReducedShakeKey, bReducedShake);
  apply();
}

// Callers change their member before calling this, so a failed write loses only the stored copy.
// Flags arrive as 0 or 1 through the bool to int conversion.
void SettingsMenu::store(const char* key, int value) {
  try {
    engine::SettingsStore::global().setInt(key, value);
  } catch (const engine::SettingsError&) {
    engine::Log::print("The setting ", key, " applies only until the game ends");
  }
}

// Pushes every setting out again, whichever one changed, so each step has to be harmless when
// repeated. Targets that start did not find are skipped.
void SettingsMenu::apply() {
  if (hSoundManagerScript) hSoundManagerScript->toggleSoundEnabled(bSoundEffects);
  const float gain = static_cast<float>(iVolume) / 100.0f;
  // Scaling starts from the scene's volume, not the current one, so repeated calls do not
  // compound: a base of 0.5 at 60 percent is 0.3 every time.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->setVolume(baseVolumes_[i] * gain);
  for (engine::AudioSource* m : music_) {
    if (!bMusic)
      m->stop();
    else if (!m->isPlaying())
      m->play();
  }
  // Forcing overrides the player's choice without altering it, so bShowFrameRate and the stored
  // value stay as chosen.
  if (tmFrameRateLabel) tmFrameRateLabel->setVisible(bShowFrameRate || frameRateForced);
  if (hCameraController) hCameraController->fShakeScale = bReducedShake ? kReducedShakeScale : 1;
  showTexts();
}

void SettingsMenu::showTexts() {
  setText(tmEffectsText, std::string("Sound effects: ") + onOff(bSoundEffects));
  setText(tmMusicText, std::string("Music: ") + onOff(bMusic));
  setText(tmVolumeText, "Volume: " + std::to_string(iVolume) + "%");
  // Uses the same condition as the label's visibility, so the button reads "On" while the label is
  // forced.
  setText(tmFrameRateText, std::string("Frame rate: ") + onOff(bShowFrameRate || frameRateForced));
  setText(tmShakeText, std::string("Camera shake: ") + (bReducedShake ? "Reduced" : "Full"));
}

}  // namespace game
