// Game-time playback bookkeeping: no samples are mixed, only positions kept.
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/loop/Engine.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

VirtualAudioDevice::VirtualAudioDevice(std::size_t maxVoices) : maxVoices_(maxVoices) {
  playback_.reserve(64);
}

void VirtualAudioDevice::render(Engine& engine) {
  // The frame counter moves on after every frame, so a second call in one frame is a repeat.
  std::uint64_t frame = engine.clock().frameCount();
  // The field starts at the largest 64-bit value, so frame 0 does not look like a repeat.
  if (frame == lastFrame_) return;
  lastFrame_ = frame;
  advance(engine.clock().frameDuration());
}

void VirtualAudioDevice::advance(double seconds) {
  // Written as a negated test so that NaN is turned away along with zero and negative times.
  if (!(seconds > 0.0)) return;
  const auto& all = voices();
  for (std::size_t i = 0; i < playback_.size(); ++i) {
    Playback& p = playback_[i];
    if (!p.playing) continue;
    const Voice& v = all[i];
    p.seconds += seconds * v.pitch;
    if (p.seconds < p.length) continue;
    if (v.loop && p.length > 0.0) {
      // The remainder keeps the overshoot: a 2 s loop at 1.9 s, moved on by 0.3 s, continues at
      // 0.2 s, and a step spanning several loops still lands inside the clip.
      p.seconds = std::fmod(p.seconds, p.length);
    } else {
      p.playing = false;
      p.seconds = 0.0;
    }
  }
}

bool VirtualAudioDevice::acquire(std::size_t index, const Voice& voice) {
  // Tested before the table grows, so a refused voice leaves no entry. Released entries stay in
  // place as not playing, which advance() skips.
  if (activeVoiceCount() >= maxVoices_) return false;
  if (index >= playback_.size()) playback_.resize(index + 1);
  playback_[index] = Playback{0.0, voice.clip->lengthSeconds(), false};
  return true;
}

void VirtualAudioDevice::release(std::size_t index) {
  playback_[index] = Playback{};
}

void VirtualAudioDevice::start(std::size_t index, const Voice&) {
  playback_[index].seconds = 0.0;
  // A clip of zero length is over as soon as it starts.
  playback_[index].playing = playback_[index].length > 0.0;
}

void VirtualAudioDevice::halt(std::size_t index) {
  playback_[index].playing = false;
  playback_[index].seconds = 0.0;
}

bool VirtualAudioDevice::playing(std::size_t index) const {
  return playback_[index].playing;
}

double VirtualAudioDevice::position(std::size_t index) const {
  return playback_[index].seconds;
}

}  // namespace engine
