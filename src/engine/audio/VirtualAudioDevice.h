// A silent device for headless runs, tests and replays: each voice's playback position
// advances with game time, once per frame, times its pitch, so one-shot sounds end and looped
// ones wrap exactly as the frames say. Deterministic.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class VirtualAudioDevice : public AudioDevice {
 public:
  // At most `maxVoices` voices at once; more get no voice, as on a real device.
  explicit VirtualAudioDevice(std::size_t maxVoices = 256);

  bool isVirtual() const override { return true; }
  // Advances every playing voice by the frame's game time (frame duration, so a time scale of 0
  // holds them). Runs once per engine frame even if the device is listed twice.
  void render(Engine& engine) override;
  // The same advance by `seconds` of game time, for use without an engine.
  void advance(double seconds);

 protected:
  bool acquire(std::size_t index, const Voice& voice) override;
  void release(std::size_t index) override;
  void start(std::size_t index, const Voice& voice) override;
  void halt(std::size_t index) override;
  bool playing(std::size_t index) const override;
  void applySettings(std::size_t, const Voice&) override {}
  double position(std::size_t index) const override;

 private:
  struct Playback {
    double seconds = 0.0;  // into the clip
    double length = 0.0;   // the clip's length in seconds
    bool playing = false;
  };
  std::size_t maxVoices_;
  std::vector<Playback> playback_;  // by voice index
  std::uint64_t lastFrame_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace engine
