// The footsteps act only on changes between ground and air compared with bFootstepsPlaying,
// so after a pause they stay silent until the next landing.
#include "game/presentation/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/loop/Engine.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
template <class E>
engine::AudioSource* sourceOf(const std::vector<engine::AudioSource*>& group, E value) {
  return group[static_cast<size_t>(value)];
}
}  // namespace

ENGINE_DEFINE_COMPONENT(SoundManager)

void SoundManager::describe(engine::TypeBuilder<SoundManager>& t) {
  t.field<&SoundManager::asCharacterSounds>("asCharacterSounds")
      .field<&SoundManager::asPowerupSounds>("asPowerupSounds")
      .field<&SoundManager::asMenuSounds>("asMenuSounds")
      .field<&SoundManager::asMusic>("asMusic")
      .field<&SoundManager::asEnemySounds>("asEnemySounds")
      .field<&SoundManager::bSoundEnabled>("bSoundEnabled")
      .field<&SoundManager::bPlayFootsteps>("bPlayFootsteps")
      .field<&SoundManager::bFootstepsPlaying>("bFootstepsPlaying");
}

void SoundManager::start() {
  engine::SceneNode* player = scene().find("Player");
  hControllerScript = player->getComponent<ControllerScript>();
  hInGameScript = player->getComponent<InGameScript>();
  stopAllSounds();
}

void SoundManager::update() {
  runAtEndOfFrame([this] { toggleFootStepsSound(); });

  if (hInGameScript->isGamePaused()) stopSound(CharacterSounds::Footsteps);

  engine::AudioSource* footsteps = sourceOf(asCharacterSounds, CharacterSounds::Footsteps);
  if (bPlayFootsteps) {
    footsteps->setPitch(hControllerScript->getCurrentForwardSpeed() / 3.0f);
    if (!bFootstepsPlaying) {
      if (bSoundEnabled) footsteps->play();
      bFootstepsPlaying = true;
    }
  } else if (bFootstepsPlaying) {
    if (bSoundEnabled) footsteps->stop();
    bFootstepsPlaying = false;
  }
}

void SoundManager::toggleFootStepsSound() {
  bPlayFootsteps = !hControllerScript->isInAir();
}

bool SoundManager::isSoundEnabled() const {
  return bSoundEnabled;
}

void SoundManager::toggleSoundEnabled(bool flag) {
  bSoundEnabled = flag;
}

void SoundManager::playSound(CharacterSounds s) {
  if (bSoundEnabled) sourceOf(asCharacterSounds, s)->play();
}

void SoundManager::playSound(PowerupSounds s) {
  if (bSoundEnabled) sourceOf(asPowerupSounds, s)->play();
}

void SoundManager::playSound(MenuSounds s) {
  if (bSoundEnabled) sourceOf(asMenuSounds, s)->play();
}

void SoundManager::playSound(EnemySounds s) {
  engine::AudioSource* source = sourceOf(asEnemySounds, s);
  if (bSoundEnabled && !source->isPlaying()) source->play();
}

void SoundManager::stopSound(CharacterSounds s) {
  sourceOf(asCharacterSounds, s)->stop();
}

void SoundManager::stopSound(PowerupSounds s) {
  sourceOf(asPowerupSounds, s)->stop();
}

void SoundManager::stopSound(MenuSounds s) {
  sourceOf(asMenuSounds, s)->stop();
}

void SoundManager::stopSound(EnemySounds s) {
  sourceOf(asEnemySounds, s)->stop();
}

void SoundManager::stopAllSounds() {
  stopSound(CharacterSounds::Footsteps);
  stopSound(CharacterSounds::JumpLand);
  stopSound(PowerupSounds::CurrencyCollection);
  stopSound(PowerupSounds::PowerupCollection);
  stopSound(MenuSounds::ButtonTap);
  stopSound(EnemySounds::TiresSqueal);
  stopSound(EnemySounds::Siren);
  bFootstepsPlaying = false;
}

bool SoundManager::isPlaying(CharacterSounds s) const {
  return sourceOf(asCharacterSounds, s)->isPlaying();
}

bool SoundManager::isPlaying(PowerupSounds s) const {
  return sourceOf(asPowerupSounds, s)->isPlaying();
}

bool SoundManager::isPlaying(MenuSounds s) const {
  return sourceOf(asMenuSounds, s)->isPlaying();
}

bool SoundManager::isPlaying(EnemySounds s) const {
  return sourceOf(asEnemySounds, s)->isPlaying();
}

}  // namespace game
