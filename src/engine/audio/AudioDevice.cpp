// Voice bookkeeping shared by every device: ids with generations, a free list, the stored
// settings. Voice slots are reused, so a running scene that creates and releases voices
// settles without further allocation.
#include "engine/audio/AudioDevice.h"

#include "engine/loop/Engine.h"

#include <algorithm>
#include <atomic>

#include "engine/audio/AudioClip.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Starts at 1, so the 0 an AudioSource holds before it has a voice matches no device.
std::atomic<std::uint64_t> nextSerial{1};

float clampOr(float v, float lo, float hi, float fallback) {
  // std::clamp would hand a NaN straight back, since both of its comparisons are false.
  if (!(v == v)) return fallback;  // NaN
  return std::clamp(v, lo, hi);
}
}  // namespace

AudioDevice::AudioDevice() : serial_(nextSerial.fetch_add(1)) {
  voices_.reserve(64);
  freeVoices_.reserve(64);
}

const AudioDevice::Voice* AudioDevice::find(VoiceId id) const {
  if (!id || id.index >= voices_.size()) return nullptr;
  const Voice& v = voices_[id.index];
  // Releasing moves the generation on, so an id kept from before, say {3, 1}, fails against slot 3
  // at generation 2 even once another voice uses the slot.
  return v.used && v.generation == id.generation ? &v : nullptr;
}

AudioDevice::Voice* AudioDevice::findMutable(VoiceId id) {
  return const_cast<Voice*>(find(id));
}

VoiceId AudioDevice::createVoice(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return {};
  std::size_t index;
  if (!freeVoices_.empty()) {
    index = freeVoices_.back();
    freeVoices_.pop_back();
  } else {
    index = voices_.size();
    voices_.emplace_back();
  }
  Voice& v = voices_[index];
  // The slot is filled in before acquire(), because a device may read the clip and settings there,
  // as the OpenAL one does; `used` stays false until that succeeds.
  v.clip = std::move(clip);
  v.pitch = 1.0f;
  v.volume = 1.0f;
  v.loop = false;
  if (!acquire(index, v)) {
    if (!reportedFull_) {
      Log::print("Audio: no voice left for '", v.clip->name(), "' (", activeVoices_,
                 " in use); sounds beyond that stay silent");
      reportedFull_ = true;
    }
    // No id was given out, so the slot goes back with its generation unchanged.
    v.clip.reset();
    freeVoices_.push_back(index);
    return {};
  }
  v.used = true;
  ++activeVoices_;
  return VoiceId{static_cast<std::uint32_t>(index), v.generation};
}

void AudioDevice::releaseVoice(VoiceId id) {
  Voice* v = findMutable(id);
  if (!v) return;
  // The device lets go while the slot still holds the clip: the OpenAL device deletes the buffers
  // of expired clips, which OpenAL refuses while a source has them attached.
  release(id.index);
  v->used = false;
  v->clip.reset();
  // Generation 0 means "no voice"; skip it when the counter wraps.
  if (++v->generation == 0) v->generation = 1;
  freeVoices_.push_back(id.index);
  --activeVoices_;
}

void AudioDevice::play(VoiceId id) {
  if (const Voice* v = find(id)) start(id.index, *v);
}

void AudioDevice::stop(VoiceId id) {
  if (find(id)) halt(id.index);
}

bool AudioDevice::isPlaying(VoiceId id) const {
  return find(id) && playing(id.index);
}

void AudioDevice::setPitch(VoiceId id, float pitch) {
  if (Voice* v = findMutable(id)) {
    // The clamped value is what gets stored: 20 becomes 16 and -1 becomes 0, while NaN gives
    // normal speed.
    v->pitch = clampOr(pitch, 0.0f, kMaxPitch, 1.0f);
    applySettings(id.index, *v);
  }
}

void AudioDevice::setVolume(VoiceId id, float volume) {
  if (Voice* v = findMutable(id)) {
    v->volume = clampOr(volume, 0.0f, 1.0f, 1.0f);
    applySettings(id.index, *v);
  }
}

void AudioDevice::setLoop(VoiceId id, bool loop) {
  if (Voice* v = findMutable(id)) {
    v->loop = loop;
    applySettings(id.index, *v);
  }
}

double AudioDevice::playbackSeconds(VoiceId id) const {
  return find(id) ? position(id.index) : 0.0;
}

}  // namespace engine
