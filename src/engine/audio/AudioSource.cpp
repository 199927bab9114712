// Forwards the source's settings to its voice. The voice is taken when the component is created
// (or, if the engine's device or the clip came later, on the first play) so that playing needs
// no allocation.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(AudioSource)

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field<&AudioSource::clip_>("clip")
      .field<&AudioSource::loop_>("loop")
      .field<&AudioSource::volume_>("volume")
      .field<&AudioSource::pitch_>("pitch")
      .field<&AudioSource::playOnStart_>("playOnStart");
}

void AudioSource::onCreate() {
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  pitch_ = std::clamp(pitch_, 0.0f, AudioDevice::kMaxPitch);
  ensureVoice();
}

void AudioSource::start() {
  if (playOnStart_) play();
}

void AudioSource::onDestroy() {
  releaseVoice();
}

AudioDevice* AudioSource::voiceDevice() const {
  Scene* scene = node().scene();
  if (!scene || !voice_) return nullptr;
  AudioDevice* device = scene->engine().audio();
  return device && device->serial() == deviceSerial_ ? device : nullptr;
}

AudioDevice* AudioSource::ensureVoice() {
  if (AudioDevice* device = voiceDevice()) return device;
  // A voice from a device the engine no longer uses belongs to that device; just forget it.
  voice_ = {};
  Scene* scene = node().scene();
  AudioDevice* device = scene ? scene->engine().audio() : nullptr;
  if (!device || !clip_) return nullptr;
  voice_ = device->createVoice(clip_);
  if (!voice_) return nullptr;
  deviceSerial_ = device->serial();
  device->setPitch(voice_, pitch_);
  device->setVolume(voice_, volume_);
  device->setLoop(voice_, loop_);
  return device;
}

void AudioSource::releaseVoice() {
  if (AudioDevice* device = voiceDevice()) device->releaseVoice(voice_);
  voice_ = {};
}

void AudioSource::play() {
  if (AudioDevice* device = ensureVoice()) device->play(voice_);
}

void AudioSource::stop() {
  if (AudioDevice* device = voiceDevice()) device->stop(voice_);
}

bool AudioSource::isPlaying() const {
  AudioDevice* device = voiceDevice();
  return device && device->isPlaying(voice_);
}

double AudioSource::playbackSeconds() const {
  AudioDevice* device = voiceDevice();
  return device ? device->playbackSeconds(voice_) : 0.0;
}

void AudioSource::setPitch(float pitch) {
  pitch_ = pitch == pitch ? std::clamp(pitch, 0.0f, AudioDevice::kMaxPitch) : 1.0f;
  if (AudioDevice* device = voiceDevice()) device->setPitch(voice_, pitch_);
}

void AudioSource::setVolume(float volume) {
  volume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  if (AudioDevice* device = voiceDevice()) device->setVolume(voice_, volume_);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (AudioDevice* device = voiceDevice()) device->setLoop(voice_, loop_);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
  releaseVoice();
  clip_ = std::move(clip);
  ensureVoice();
}

}  // namespace engine
