// Test helpers for the audio tests: WAV files built byte by byte, generated tones, and a
// temporary assets folder that removes itself.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

inline void putU16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void setU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void setU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline Bytes chunk(const char* id, const Bytes& payload) {
  Bytes b(id, id + 4);
  putU32(b, static_cast<std::uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  if (payload.size() % 2) b.push_back(0);
  return b;
}

// "RIFF", the size of what follows, "WAVE", then the chunks as given.
inline Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'R', 'I', 'F', 'F'};
  putU32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

struct WavFormat {
  std::uint16_t tag = 1;  // 1 PCM, 3 float
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
  bool extensible = false;  // written as format 0xFFFE with `tag` in the sub-format
};

inline Bytes fmtPayload(const WavFormat& f) {
  Bytes p;
  putU16(p, f.extensible ? 0xFFFE : f.tag);
  putU16(p, f.channels);
  putU32(p, f.rate);
  putU32(p, f.rate * f.channels * f.bits / 8);
  putU16(p, static_cast<std::uint16_t>(f.channels * f.bits / 8));
  putU16(p, f.bits);
  if (f.extensible) {
    putU16(p, 22);
    putU16(p, f.bits);
    putU32(p, f.channels == 2 ? 3 : 4);  // channel mask
    static const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    putU16(p, f.tag);
    p.insert(p.end(), guidTail, guidTail + 14);
  }
  return p;
}

// Encodes samples in [-1, 1] in the file's sample format.
inline Bytes encodeSamples(const WavFormat& f, std::span<const float> samples) {
  Bytes p;
  for (float s : samples) {
    if (f.tag == 3) {
      std::uint32_t u;
      std::memcpy(&u, &s, 4);
      putU32(p, u);
      continue;
    }
    double full = std::ldexp(1.0, f.bits - 1);
    long long v = std::llround(s * (full - 1));
    if (f.bits == 8) {
      p.push_back(static_cast<std::uint8_t>(v + 128));
    } else {
      for (int i = 0; i < f.bits / 8; ++i) p.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }
  return p;
}

inline Bytes makeWav(const WavFormat& f, std::span<const float> samples) {
  return riff({chunk("fmt ", fmtPayload(f)), chunk("data", encodeSamples(f, samples))});
}

// A sine of `hz` at `rate`, `seconds` long, mono.
inline std::vector<float> sine(double hz, int rate, double seconds, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] =
        amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}

using testing_support::TempDir;

}  // namespace audiotest
