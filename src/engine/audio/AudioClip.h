// Sound data in memory: interleaved 16-bit PCM, mono or stereo, at the clip's own sample rate.
// Loaded from WAV files by content (the `clip` field of an AudioSource) or made from samples;
// shared read-only between every source and device voice that plays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FieldCodec;
template <class T>
struct FieldCodecFor;

class AudioClip {
 public:
  // Highest sample rate a clip may have, in Hz.
  static constexpr int kMaxSampleRate = 768000;
  // Largest WAV file load() reads, in bytes; game sounds are far smaller.
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

  // Reads a RIFF/WAVE file: PCM 8, 16, 24 or 32 bits, or 32-bit float, mono or stereo, any
  // rate. On failure returns null and sets `error` to "<file>: <what is wrong>". `name` is
  // what the clip is called in content and messages; by default the file path.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file,
                                               std::string& error, std::string name = {});
  // The same from bytes in memory; `where` names them in the error message.
  static std::shared_ptr<const AudioClip> parseWav(std::span<const std::uint8_t> bytes,
                                                   std::string_view where, std::string& error,
                                                   std::string name);
  // Interleaved samples, `channels` 1 or 2, `sampleRate` 1 to kMaxSampleRate (throws
  // std::invalid_argument otherwise). Float samples are clamped to [-1, 1].
  static std::shared_ptr<const AudioClip> fromSamples(std::span<const float> interleaved,
                                                      int channels, int sampleRate,
                                                      std::string name = "generated");
  static std::shared_ptr<const AudioClip> fromSamples(std::span<const std::int16_t> interleaved,
                                                      int channels, int sampleRate,
                                                      std::string name = "generated");

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }  // Hz
  int channels() const { return channels_; }      // 1 or 2
  // Sample frames (one sample per channel each).
  std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  double lengthSeconds() const { return static_cast<double>(frameCount()) / sampleRate_; }
  // Interleaved, frameCount() * channels() values.
  std::span<const std::int16_t> samples() const { return samples_; }

 private:
  AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);

  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<std::int16_t> samples_;
};

// Content names a clip by its WAV path relative to the assets folder ("sounds/coin.wav") or
// null; the file is loaded while the content loads and a bad or missing one is reported at the
// field. The same unchanged file named many times gives one shared clip; copies share it too.
template <>
struct FieldCodecFor<std::shared_ptr<const AudioClip>> {
  static const FieldCodec& get();
};

}  // namespace engine
