// Real playback through OpenAL Soft: one buffer per clip (uploaded once, shared by every voice
// playing it) and one source per voice. Also opens OpenAL Soft's loopback device, which mixes
// only when asked, so that tests can read the mixed samples.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class OpenAlAudioDevice : public AudioDevice {
 public:
  ~OpenAlAudioDevice() override;

  // Opens the named output device, empty for the system default. Null, with `error` saying
  // why, when it cannot be opened.
  static std::unique_ptr<OpenAlAudioDevice> open(const std::string& deviceName, std::string& error);
  // The device the game should use: OpenAL on the named (or default) output when that output is
  // heard somewhere; otherwise, also under ALSOFT_DRIVERS=null whose output goes nowhere, a
  // VirtualAudioDevice, announced by one log line.
  static std::unique_ptr<AudioDevice> openBest(const std::string& deviceName = {});
  // A device that mixes into memory at `sampleRate` Hz, `channels` 1 or 2, 32-bit float, only
  // when renderSamples() is called. Null, with `error` set, when unavailable.
  static std::unique_ptr<OpenAlAudioDevice> openLoopback(int sampleRate, int channels,
                                                         std::string& error);

  bool isVirtual() const override { return false; }
  // The output's name as OpenAL reports it.
  const std::string& deviceName() const;
  // False for OpenAL Soft's "No Output" device, which plays into nothing.
  bool hasAudibleOutput() const;
  bool isLoopback() const;
  int outputChannels() const;
  int outputSampleRate() const;  // Hz

  // Loopback only: mixes the next `frames` frames into `out` (frames * outputChannels()
  // interleaved floats, about -1 to 1) and advances every playing voice by that much. False,
  // writing nothing, on a device that is not a loopback device.
  bool renderSamples(float* out, int frames);

 protected:
  bool acquire(std::size_t index, const Voice& voice) override;
  void release(std::size_t index) override;
  void start(std::size_t index, const Voice& voice) override;
  void halt(std::size_t index) override;
  bool playing(std::size_t index) const override;
  void applySettings(std::size_t index, const Voice& voice) override;
  double position(std::size_t index) const override;

 private:
  struct Impl;
  explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
