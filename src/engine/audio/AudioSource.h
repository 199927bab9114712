// A sound on a scene node: a clip with loop, volume and pitch, played on demand or at start.
// Holds one voice of the engine's audio device from creation to destroy; without a device it
// stays silent and reports that it is not playing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)

 public:
  static void describe(TypeBuilder<AudioSource>& t);

  void onCreate() override;
  void start() override;
  void onDestroy() override;

  // Plays the clip from its start, also when it is playing already.
  void play();
  void stop();
  bool isPlaying() const;
  // Seconds into the clip; 0 when stopped or silent.
  double playbackSeconds() const;

  // Playback speed factor, 0 to AudioDevice::kMaxPitch; 2 is twice as fast and an octave up.
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  // Gain, 0 to 1.
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  bool playOnStart() const { return playOnStart_; }

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // Stops the current clip and takes a new voice for `clip`.
  void setClip(std::shared_ptr<const AudioClip> clip);

 private:
  // The engine's device if it is the one the voice came from.
  AudioDevice* voiceDevice() const;
  // The engine's device, with a voice for the clip taken from it when there is none yet.
  AudioDevice* ensureVoice();
  void releaseVoice();

  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playOnStart_ = false;

  VoiceId voice_;
  std::uint64_t deviceSerial_ = 0;  // of the device that gave voice_
};

}  // namespace engine
