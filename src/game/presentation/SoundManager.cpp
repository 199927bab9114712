// The footsteps act only on changes between ground and air compared with bFootstepsPlaying,
// so after a pause they stay silent until the next landing.
#include "game/presentation/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Wiring.h"
#include "game/player/ControllerScript.h"
#include "game/run/InGameScript.h"

namespace game {

namespace {
// The source content gave for a sound, or null when it gave none: that sound stays silent.
template <class E>
engine::AudioSource* sourceOf(const std::vector<engine::AudioSource*>& group, E value) {
  // A negative value would turn into a huge index, so the single upper bound check rejects it as
  // well.
  const size_t i = static_cast<size_t>(value);
  return i < group.size() ? group[i] : nullptr;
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
  engine::Wiring need(*this, "the footsteps do not follow the runner");
  engine::SceneNode* player = need.find("Player");
  hControllerScript = need.on<ControllerScript>(player, "Player");
  hInGameScript = need.on<InGameScript>(player, "Player");
  // update relies on this flag before using both pointers without null checks.
  wired_ = need.complete();
  // Needs only the controller, so the runner's events are still heard when the rest of the wiring
  // is incomplete.
  if (hControllerScript)
    runnerEvents_ = hControllerScript->events().subscribe([this](RunnerEvent e) { hearRunner(e); });
  stopAllSounds();
}

// Ducking and standing up act on the source directly and leave bFootstepsPlaying as it is. The
// flag therefore still reads true during a duck, and update does not start the footsteps again
// under it.
void SoundManager::hearRunner(RunnerEvent event) {
  switch (event) {
    case RunnerEvent::Ducked:
    case RunnerEvent::DeathBegan:
      stopSound(CharacterSounds::Footsteps);
      break;
    case RunnerEvent::StoodUp:
      playSound(CharacterSounds::Footsteps);
      break;
    case RunnerEvent::Landed:
      // Only the landing sound is played here; the footsteps return through update once it sees
      // the runner on the ground.
      playSound(CharacterSounds::JumpLand);
      break;
    case RunnerEvent::PitSinking:
      break;
  }
}

void SoundManager::update() {
  if (!wired_) return;
  // The ground state is sampled at the end of the frame, so the code below works with the value
  // from the previous one. It is queued ahead of the early return, which keeps bPlayFootsteps
  // current even without a footsteps source.
  runAtEndOfFrame([this] { toggleFootStepsSound(); });

  if (hInGameScript->isGamePaused()) stopSound(CharacterSounds::Footsteps);

  engine::AudioSource* footsteps = sourceOf(asCharacterSounds, CharacterSounds::Footsteps);
  if (!footsteps) return;
  if (bPlayFootsteps) {
    // Pitch follows speed in proportion: a speed of 3 plays at 1.0, and 4.5 at 1.5.
    footsteps->setPitch(hControllerScript->getCurrentForwardSpeed() / 3.0f);
    if (!bFootstepsPlaying) {
      if (bSoundEnabled) footsteps->play();
      // Set even while sound is off, so the flag tracks the runner's state and this branch runs
      // once per change instead of every frame.
      bFootstepsPlaying = true;
    }
  } else if (bFootstepsPlaying) {
    if (bSoundEnabled) footsteps->stop();
    bFootstepsPlaying = false;
  }
}

// Despite the name nothing is flipped: the flag is set from the runner's state. The controller is
// not checked for null, so call this only once wired_ holds.
void SoundManager::toggleFootStepsSound() {
  bPlayFootsteps = !hControllerScript->isInAir();
}

bool SoundManager::isSoundEnabled() const {
  return bSoundEnabled;
}

// Changes only what later play calls do; a sound already running goes on until it is stopped,
// which SettingsMenu does through stopAllSounds.
void SoundManager::toggleSoundEnabled(bool flag) {
  bSoundEnabled = flag;
}

void SoundManager::playSound(CharacterSounds s) {
  engine::AudioSource* source = sourceOf(asCharacterSounds, s);
  if (bSoundEnabled && source) source->play();
}

void SoundManager::playSound(PowerupSounds s) {
  engine::AudioSource* source = sourceOf(asPowerupSounds, s);
  if (bSoundEnabled && source) source->play();
}

void SoundManager::playSound(MenuSounds s) {
  engine::AudioSource* source = sourceOf(asMenuSounds, s);
  if (bSoundEnabled && source) source->play();
}

void SoundManager::playSound(EnemySounds s) {
  engine::AudioSource* source = sourceOf(asEnemySounds, s);
  // Unlike the other groups, a source that is already playing is left to run on, so repeated calls
  // do not start the siren over.
  if (bSoundEnabled && source && !source->isPlaying()) source->play();
}

void SoundManager::stopSound(CharacterSounds s) {
  // Stopping ignores bSoundEnabled, so a sound can still be silenced after the switch is off.
  if (engine::AudioSource* source = sourceOf(asCharacterSounds, s)) source->stop();
}

void SoundManager::stopSound(PowerupSounds s) {
  if (engine::AudioSource* source = sourceOf(asPowerupSounds, s)) source->stop();
}

void SoundManager::stopSound(MenuSounds s) {
  if (engine::AudioSource* source = sourceOf(asMenuSounds, s)) source->stop();
}

void SoundManager::stopSound(EnemySounds s) {
  if (engine::AudioSource* source = sourceOf(asEnemySounds, s)) source->stop();
}

// Names each sound one by one, so a new enumerator needs a line here. The music group is not
// touched.
void SoundManager::stopAllSounds() {
  stopSound(CharacterSounds::Footsteps);
  stopSound(CharacterSounds::JumpLand);
  stopSound(PowerupSounds::CurrencyCollection);
  stopSound(PowerupSounds::PowerupCollection);
  stopSound(MenuSounds::ButtonTap);
  stopSound(EnemySounds::TiresSqueal);
  stopSound(EnemySounds::Siren);
  // With the flag cleared, the next update starts the footsteps again if the runner is on the
  // ground.
  bFootstepsPlaying = false;
}

bool SoundManager::isPlaying(CharacterSounds s) const {
  const engine::AudioSource* source = sourceOf(asCharacterSounds, s);
  // Asks the source itself, not bFootstepsPlaying, and the two can differ, for instance during a
  // duck. A sound without a source counts as not playing.
  return source && source->isPlaying();
}

bool SoundManager::isPlaying(PowerupSounds s) const {
  const engine::AudioSource* source = sourceOf(asPowerupSounds, s);
  return source && source->isPlaying();
}

bool SoundManager::isPlaying(MenuSounds s) const {
  const engine::AudioSource* source = sourceOf(asMenuSounds, s);
  return source && source->isPlaying();
}

bool SoundManager::isPlaying(EnemySounds s) const {
  const engine::AudioSource* source = sourceOf(asEnemySounds, s);
  return source && source->isPlaying();
}

}  // namespace game
