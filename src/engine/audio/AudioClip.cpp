// WAV parsing and sample conversion. Every length read from the file is checked against the
// bytes that are really there before anything is read, so a bad file gives a message, never an
// over-read.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// The extensible tag is only a wrapper: readFormat() replaces it with the tag found at byte 24, so
// a format it accepts holds one of the two tags above.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Putting the value together from bytes gives the little-endian reading on any host and needs no
// alignment. The bytes 0x44 0xAC give 0xAC44, 44100. The caller must have checked that two bytes
// are there.
std::uint16_t readU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, so short ids need their padding space, as in "fmt ".
bool hasTag(const std::uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

// The four characters of a chunk id, with unprintable bytes shown as '?'.
std::string tagText(const std::uint8_t* p) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i)
    if (p[i] >= 0x20 && p[i] < 0x7F) s[i] = static_cast<char>(p[i]);
  return s;
}

// The scale is 32767 on both sides, so -1 becomes -32767 and 0.5 (16383.5) rounds away from zero
// to 16384. Infinities clamp to full scale.
std::int16_t floatToPcm16(float v) {
  // Must come before the clamp, which would let a NaN through to lround, where the result is
  // unspecified.
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}

// Filled by readFormat(). Only the tag is written before the checks are done, so the rest is
// meaningful only when that function reported no problem.
struct Format {
  std::uint16_t tag = 0;  // kFormatPcm or kFormatFloat after resolving the extensible form
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  int blockAlign = 0;
};

// Reads the 'fmt ' chunk; returns the problem, or nothing when the format is playable.
std::optional<std::string> readFormat(const std::uint8_t* p, std::uint32_t size, Format& f) {
  if (size < 16) return "'fmt ' chunk is " + std::to_string(size) + " bytes; it needs at least 16";
  f.tag = readU16(p);
  std::uint16_t channels = readU16(p + 2);
  std::uint32_t rate = readU32(p + 4);
  std::uint16_t blockAlign = readU16(p + 12);
  std::uint16_t bits = readU16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40)
      return "'fmt ' chunk of the extensible format is " + std::to_string(size) +
             " bytes; it needs 40";
    // The sub-format GUID starts with the plain format tag.
    f.tag = readU16(p + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    return "sample format " + std::to_string(f.tag) +
           " is not supported (only PCM and 32-bit float)";
  if (channels == 0) return std::string("the format has zero channels");
  if (channels > 2)
    return std::to_string(channels) + " channels; only mono and stereo are supported";
  if (rate == 0) return std::string("the sample rate is 0 Hz");
  // Compared while still unsigned, because a rate above the int range could turn negative in the
  // cast below and slip past an upper limit.
  if (rate > static_cast<std::uint32_t>(AudioClip::kMaxSampleRate))
    return "sample rate " + std::to_string(rate) + " Hz is out of range (1 to " +
           std::to_string(AudioClip::kMaxSampleRate) + ")";
  bool bitsOk =
      f.tag == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk)
    return std::to_string(bits) + "-bit " + (f.tag == kFormatFloat ? "float" : "PCM") +
           " samples are not supported";
  // 16-bit stereo must give 2 * 16 / 8 = 4. This proves that samples are packed without gaps,
  // which decode() relies on when it steps by bits / 8, and that the block align is not zero,
  // which parseWav() needs for its remainder.
  if (blockAlign != channels * bits / 8)
    return "block align " + std::to_string(blockAlign) + " does not match " +
           std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
  f.channels = channels;
  f.sampleRate = static_cast<int>(rate);
  f.bits = bits;
  f.blockAlign = blockAlign;
  return std::nullopt;
}

// Converts each sample to 16 bits and keeps the channels interleaved. The count is of samples, not
// frames: 8 bytes of 16-bit stereo give 4 samples, which are 2 frames. The format must have passed
// readFormat().
std::vector<std::int16_t> decode(const std::uint8_t* p, std::size_t bytes, const Format& f) {
  std::size_t count = bytes / static_cast<std::size_t>(f.bits / 8);
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* s = p + i * static_cast<std::size_t>(f.bits / 8);
    if (f.tag == kFormatFloat) {
      std::uint32_t u = readU32(s);
      float v;
      // Copying the bits is the defined way to view them as a float; a pointer cast would break
      // the aliasing rules.
      std::memcpy(&v, &u, sizeof v);
      out[i] = floatToPcm16(v);
      continue;
    }
    switch (f.bits) {
      case 8:  // unsigned, centred on 128
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        out[i] = static_cast<std::int16_t>((s[0] - 128) * 256);
        break;
      case 16:
        out[i] = static_cast<std::int16_t>(readU16(s));
        break;
      default:  // 24 and 32 bits: keep the top 16
        // The samples are little-endian, so the top two bytes come last: offset 1 for 24 bits,
        // offset 2 for 32. The lower bytes are dropped without rounding.
        out[i] = static_cast<std::int16_t>(readU16(s + f.bits / 8 - 2));
        break;
    }
  }
  return out;
}

}  // namespace

// Checks nothing itself; parseWav() and fromSamples() validate channels, rate and sample count
// before they get here.
AudioClip::AudioClip(std::string name, int channels, int sampleRate,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      samples_(std::move(samples)) {}

// Walks the chunks first and only notes where the format and the samples are, then decodes after
// the loop, so the two chunks may come in either order. On failure the result is null and `error`
// starts with `where`; on success `error` is emptied.
std::shared_ptr<const AudioClip> AudioClip::parseWav(std::span<const std::uint8_t> bytes,
                                                     std::string_view where, std::string& error,
                                                     std::string name) {
  auto fail = [&](const std::string& what) -> std::shared_ptr<const AudioClip> {
    error = std::string(where) + ": " + what;
    return nullptr;
  };
  const std::uint8_t* base = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 12) return fail("too short for a WAV file (" + std::to_string(size) + " bytes)");
  if (hasTag(base, "RIFX")) return fail("big-endian (RIFX) WAV files are not supported");
  if (!hasTag(base, "RIFF"))
    return fail("not a WAV file: it starts with '" + tagText(base) + "', not 'RIFF'");
  if (!hasTag(base + 8, "WAVE"))
    return fail("RIFF file of type '" + tagText(base + 8) + "', not 'WAVE'");
  // Added in 64 bits, since a size field of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and pass
  // the next check. Bytes beyond this end are ignored.
  std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(readU32(base + 4));
  if (riffEnd > size)
    return fail("truncated: the RIFF header announces " + std::to_string(riffEnd) +
                " bytes but the file has " + std::to_string(size));
  // Keeps `end` at 12 or more; otherwise `end - pos` would wrap to a huge value at the first loop
  // test.
  if (riffEnd < 12) return fail("RIFF size " + std::to_string(riffEnd - 8) + " is too small");
  const std::size_t end = static_cast<std::size_t>(riffEnd);

  Format format;
  bool haveFormat = false;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;
  std::size_t pos = 12;
  // `pos` never passes `end`, so the unsigned difference is exact. A tail of fewer than 8 bytes
  // cannot hold a chunk header and is ignored.
  while (end - pos >= 8) {
    const std::uint8_t* chunk = base + pos;
    std::uint32_t chunkSize = readU32(chunk + 4);
    std::size_t remaining = end - pos - 8;
    if (chunkSize > remaining)
      return fail("chunk '" + tagText(chunk) + "' at byte " + std::to_string(pos) + " claims " +
                  std::to_string(chunkSize) + " bytes but only " + std::to_string(remaining) +
                  " remain (truncated or corrupt)");
    // The first chunk of each kind counts. Later ones are skipped like unknown chunks, though
    // their sizes must still fit.
    if (hasTag(chunk, "fmt ") && !haveFormat) {
      if (auto problem = readFormat(chunk + 8, chunkSize, format)) return fail(*problem);
      haveFormat = true;
    } else if (hasTag(chunk, "data") && !data) {
      // Points into the caller's bytes, which are copied only by decode() at the end.
      data = chunk + 8;
      dataSize = chunkSize;
    }
    // Chunks are padded to an even length; a missing pad byte at the very end is forgiven.
    std::size_t advance = 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
    // A 5-byte chunk advances 8 + 5 + 1 = 14. With only 13 bytes left, `pos` stops at `end`
    // instead of passing it.
    pos = advance >= end - pos ? end : pos + advance;
  }
  if (!haveFormat) return fail("no 'fmt ' chunk");
  if (!data) return fail("no 'data' chunk");
  if (dataSize == 0) return fail("the 'data' chunk holds no samples");
  if (dataSize % static_cast<std::uint32_t>(format.blockAlign) != 0)
    return fail("the 'data' chunk's " + std::to_string(dataSize) +
                " bytes are not a whole number of " + std::to_string(format.blockAlign) +
                "-byte sample frames");
  error.clear();
  return std::shared_ptr<const AudioClip>(
      new AudioClip(name.empty() ? std::string(where) : std::move(name), format.channels,
                    format.sampleRate, decode(data, dataSize, format)));
}

// Problems with the file itself are reported here; parseWav() puts the same path before its own
// messages, so they are returned as they are.
std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file,
                                                 std::string& error, std::string name) {
  const std::string where = file.string();
  auto fail = [&](const std::string& what) -> std::shared_ptr<const AudioClip> {
    error = where + ": " + what;
    return nullptr;
  };
  // The error code overloads turn file system failures into messages instead of exceptions.
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return fail("file not found");
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read its size (" + ec.message() + ")");
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes)
    return fail("file is " + std::to_string(size) + " bytes; sounds above " +
                std::to_string(kMaxFileBytes) + " bytes are not loaded");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot open the file");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a read that fails midway or a file that shrank after its size was taken.
  if (static_cast<std::uintmax_t>(in.gcount()) != size)
    return fail("read " + std::to_string(in.gcount()) + " of " + std::to_string(size) + " bytes");
  return parseWav(bytes, where, error, name.empty() ? where : std::move(name));
}

// Only converts; the overload below does the checks, so it throws in the same cases.
std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::span<const float> interleaved,
                                                        int channels, int sampleRate,
                                                        std::string name) {
  std::vector<std::int16_t> pcm(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), pcm.begin(), floatToPcm16);
  return fromSamples(std::span<const std::int16_t>(pcm), channels, sampleRate, std::move(name));
}

// Bad arguments throw here, where parseWav() would return null with a message. Empty input is
// accepted and gives a clip without samples, which parseWav() refuses.
std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::span<const std::int16_t> interleaved,
                                                        int channels, int sampleRate,
                                                        std::string name) {
  if (channels != 1 && channels != 2)
    throw std::invalid_argument("AudioClip: " + std::to_string(channels) +
                                " channels; only 1 or 2");
  if (sampleRate < 1 || sampleRate > kMaxSampleRate)
    throw std::invalid_argument("AudioClip: sample rate " + std::to_string(sampleRate) +
                                " Hz is out of range");
  // Relies on the channel check above, which rules out a remainder by zero.
  if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
    throw std::invalid_argument("AudioClip: sample count is not a whole number of frames");
  return std::shared_ptr<const AudioClip>(
      new AudioClip(std::move(name), channels, sampleRate,
                    std::vector<std::int16_t>(interleaved.begin(), interleaved.end())));
}

}  // namespace engine
