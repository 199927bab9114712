// The sound output the scene's audio sources play through: a pool of voices, each playing one
// clip with its own pitch, volume and loop flag. AudioSource components hold voices; the
// OpenAL and virtual devices implement the playback.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/loop/EngineSystem.h"

namespace engine {

class AudioClip;

// A voice of one device. Ids of released voices go stale and are then ignored, so a holder
// that outlives its voice does no harm.
struct VoiceId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: no voice
  explicit operator bool() const { return generation != 0; }
};

// A device must outlive the engine it is set on (sources give their voices back when the scene
// goes), or be taken off it with setAudio(nullptr) first.
class AudioDevice : public EngineSystem {
 public:
  AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice() override = default;

  // Distinct for every device the process creates, so that a holder can tell whether the
  // engine's device is still the one its voice came from.
  std::uint64_t serial() const { return serial_; }
  // True for a device that only keeps time and makes no sound.
  virtual bool isVirtual() const = 0;

  // A stopped voice for `clip`, or no voice when the clip is null or the device has no voice
  // left (logged once). Settings start at pitch 1, volume 1, no loop.
  VoiceId createVoice(std::shared_ptr<const AudioClip> clip);
  void releaseVoice(VoiceId voice);
  // Plays from the start, also when it is playing already.
  void play(VoiceId voice);
  void stop(VoiceId voice);
  bool isPlaying(VoiceId voice) const;
  // Playback speed factor, clamped to [0, kMaxPitch]; 2 plays twice as fast, an octave up.
  void setPitch(VoiceId voice, float pitch);
  // Gain, clamped to [0, 1].
  void setVolume(VoiceId voice, float volume);
  void setLoop(VoiceId voice, bool loop);
  // Seconds into the clip, 0 when stopped.
  double playbackSeconds(VoiceId voice) const;
  std::size_t activeVoiceCount() const { return activeVoices_; }

  static constexpr float kMaxPitch = 16.0f;

 protected:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool loop = false;
    bool used = false;
    std::uint32_t generation = 1;
  };

  // Implementation hooks, by voice index; the base has checked the id and stored the setting.
  // acquire() sets up playback of `voice.clip`; false when the device cannot (no voice left).
  virtual bool acquire(std::size_t index, const Voice& voice) = 0;
  virtual void release(std::size_t index) = 0;
  virtual void start(std::size_t index, const Voice& voice) = 0;
  virtual void halt(std::size_t index) = 0;
  virtual bool playing(std::size_t index) const = 0;
  virtual void applySettings(std::size_t index, const Voice& voice) = 0;
  virtual double position(std::size_t index) const = 0;

  const Voice* find(VoiceId id) const;
  const std::vector<Voice>& voices() const { return voices_; }

 private:
  Voice* findMutable(VoiceId id);

  std::uint64_t serial_;
  std::vector<Voice> voices_;
  std::vector<std::size_t> freeVoices_;
  std::size_t activeVoices_ = 0;
  bool reportedFull_ = false;
};

}  // namespace engine
