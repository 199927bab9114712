// WAV loading: the supported formats decode to the right samples, and every kind of bad file
// is refused with one message naming the file and the fault, without reading past the bytes.
#include <gtest/gtest.h>

#include <random>

#include "AudioTestFiles.h"
#include "engine/audio/AudioClip.h"

namespace {

using namespace audiotest;
using engine::AudioClip;

// A recognisable pattern of full-scale, half and quarter values.
std::vector<float> pattern(std::size_t frames, int channels) {
  static const float values[] = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 1.0f, -0.25f};
  std::vector<float> s(frames * channels);
  // The cycle of seven is odd, so in stereo both channels run through all seven values and differ
  // within a frame: frame 0 gets 0 and 0.5, frame 1 gets -0.5 and 0.25. Swapped or merged channels
  // would show.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = values[i % 7];
  return s;
}

// The order of chunks in the file. A reader has to find chunks by their id, because 'fmt ' may
// follow another chunk or even come after 'data'.
enum class Layout { Plain, OddChunkFirst, DataBeforeFormat };

struct GoodCase {
  const char* label;
  WavFormat format;
  Layout layout;
};

class GoodWav : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodWav, DecodesToTheSamplesWritten) {
  const GoodCase& c = GetParam();
  // An odd count makes the data payload odd for 8-bit mono (333 bytes) and 24-bit mono (999
  // bytes). chunk() then adds a pad byte that the size field leaves out, and the frame count below
  // shows that it was not taken for sound.
  const std::size_t frames = 333;
  std::vector<float> samples = pattern(frames, c.format.channels);
  Bytes fmt = chunk("fmt ", fmtPayload(c.format));
  Bytes data = chunk("data", encodeSamples(c.format, samples));
  // Five payload bytes are followed by one pad byte. A reader that steps over only the announced
  // five would look for the next chunk one byte too early.
  Bytes odd = chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'});
  Bytes file = c.layout == Layout::Plain           ? riff({fmt, data})
               : c.layout == Layout::OddChunkFirst ? riff({odd, fmt, data})
                                                   : riff({data, fmt});
  TempDir dir;
  auto path = dir.write("clip.wav", file);

  std::string error;
  auto clip = AudioClip::load(path, error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(clip->channels(), c.format.channels);
  EXPECT_EQ(clip->sampleRate(), static_cast<int>(c.format.rate));
  EXPECT_EQ(clip->frameCount(), frames);
  EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(frames) / c.format.rate);
  EXPECT_EQ(clip->name(), path.string());
  ASSERT_EQ(clip->samples().size(), samples.size());
  // An 8-bit step is worth 256 steps of 16 bits. encodeSamples turns 1.0 into 127, and 127 * 256 =
  // 32512 lies 255 below 32767, hence 260; the finer formats need room only for rounding and
  // scaling by 32767 or 32768.
  const int tolerance = c.format.bits == 8 ? 260 : 2;
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_NEAR(clip->samples()[i], samples[i] * 32767.0f, tolerance) << "sample " << i;
}

// The format fields are tag, channels, rate, bits, extensible. The labels become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, GoodWav,
    ::testing::Values(
        GoodCase{"pcm8_mono_8k", {1, 1, 8000, 8, false}, Layout::Plain},
        GoodCase{"pcm16_stereo_44k", {1, 2, 44100, 16, false}, Layout::Plain},
        GoodCase{"pcm16_mono_odd_chunk", {1, 1, 22050, 16, false}, Layout::OddChunkFirst},
        GoodCase{"pcm24_mono_48k", {1, 1, 48000, 24, false}, Layout::Plain},
        GoodCase{"pcm32_stereo_96k", {1, 2, 96000, 32, false}, Layout::Plain},
        GoodCase{"float32_mono_11k", {3, 1, 11025, 32, false}, Layout::Plain},
        GoodCase{"float32_stereo_data_first", {3, 2, 44100, 32, false}, Layout::DataBeforeFormat},
        GoodCase{"extensible_pcm16_stereo", {1, 2, 32000, 16, true}, Layout::Plain},
        GoodCase{"extensible_float_mono", {3, 1, 44100, 32, true}, Layout::Plain}),
    [](const auto& info) { return std::string(info.param.label); });

// 100 frames of mono 16-bit: header 44 bytes, data at 44. Offsets below are into this file.
Bytes baseFile() {
  return makeWav(WavFormat{}, pattern(100, 1));
}
// The 'fmt ' payload starts at 20, after 12 bytes of RIFF header and 8 of chunk header. The 'data'
// id stands at 36 and its size at 40, which is why a message about that chunk names byte 36.
constexpr std::size_t kChannelsAt = 22, kRateAt = 24, kBlockAlignAt = 32, kBitsAt = 34,
                      kDataSizeAt = 40, kTagAt = 20;

// Changes one field and leaves those derived from it alone: with 6 channels, the block align still
// says 2. The case for such a file expects the changed field to be named.
Bytes withU16(std::size_t at, std::uint16_t v) {
  Bytes b = baseFile();
  setU16(b, at, v);
  return b;
}
Bytes withU32(std::size_t at, std::uint32_t v) {
  Bytes b = baseFile();
  setU32(b, at, v);
  return b;
}
// The size field holds n itself, even when chunk() pads an odd payload. So 201 bytes announce 100
// and a half 16-bit frames, although 202 bytes follow.
Bytes withDataBytes(std::size_t n) {
  return riff({chunk("fmt ", fmtPayload(WavFormat{})), chunk("data", Bytes(n, 0))});
}

struct BadCase {
  const char* label;
  Bytes bytes;
  const char* expected;  // part of the message
};

std::vector<BadCase> badCases() {
  Bytes fmt = chunk("fmt ", fmtPayload(WavFormat{}));
  Bytes data = chunk("data", Bytes(200, 0));
  Bytes absurdList{'L', 'I', 'S', 'T'};
  // Built by hand, because chunk() would write the true size. In 32 bits, the payload start 20
  // plus 0xFFFFFFF0 wraps round to 4, which would pass a bounds check and lead back into the
  // header; the sum needs a wider type.
  putU32(absurdList, 0xFFFFFFF0u);
  absurdList.insert(absurdList.end(), 20, 0);
  // Sizes and block align agree here (80 bytes are ten 8-byte frames), so the sample width is the
  // only ground for refusal.
  Bytes float64 = riff(
      {chunk("fmt ", fmtPayload(WavFormat{3, 1, 44100, 64, false})), chunk("data", Bytes(80, 0))});
  Bytes cut = baseFile();
  // Drops the last 100 of 244 bytes. The RIFF size still says 236, and the message adds the 8
  // bytes before the counted part to reach 244.
  cut.resize(144);
  Bytes rifx = baseFile();
  rifx[3] = 'X';
  Bytes junk = baseFile();
  std::memcpy(junk.data(), "JUNK", 4);
  Bytes avi = baseFile();
  std::memcpy(avi.data() + 8, "AVI ", 4);
  // In the last case the announced length is 0xFFFFFFFF + 8 = 4294967303, which no longer fits in
  // 32 bits.
  return {
      {"empty", {}, "too short for a WAV file (0 bytes)"},
      {"wrong_magic", junk, "not a WAV file: it starts with 'JUNK'"},
      {"big_endian", rifx, "big-endian"},
      {"not_wave", avi, "of type 'AVI ', not 'WAVE'"},
      {"file_cut_in_data", cut, "truncated: the RIFF header announces 244 bytes"},
      {"data_size_beyond_file", withU32(kDataSizeAt, 100000), "'data' at byte 36 claims 100000"},
      {"zero_channels", withU16(kChannelsAt, 0), "zero channels"},
      {"six_channels", withU16(kChannelsAt, 6), "6 channels"},
      {"zero_rate", withU32(kRateAt, 0), "sample rate is 0 Hz"},
      {"absurd_rate", withU32(kRateAt, 0xFFFFFFFFu), "out of range"},
      {"twelve_bits", withU16(kBitsAt, 12), "12-bit PCM"},
      {"adpcm", withU16(kTagAt, 2), "sample format 2 is not supported"},
      {"block_align", withU16(kBlockAlignAt, 3), "block align 3"},
      {"float64", float64, "64-bit float"},
      {"short_fmt", riff({chunk("fmt ", Bytes(8, 0)), data}), "needs at least 16"},
      {"no_fmt", riff({data}), "no 'fmt ' chunk"},
      {"no_data", riff({fmt}), "no 'data' chunk"},
      {"empty_data", withDataBytes(0), "holds no samples"},
      {"partial_frame", withDataBytes(201), "not a whole number of 2-byte sample frames"},
      {"absurd_chunk_size", riff({absurdList, fmt, data}), "'LIST' at byte 12 claims 4294967280"},
      {"absurd_riff_size", withU32(4, 0xFFFFFFFFu), "announces 4294967303 bytes"},
  };
}

TEST(BadWav, EveryFaultIsReportedWithTheFileAndTheReason) {
  TempDir dir;
  for (const BadCase& c : badCases()) {
    SCOPED_TRACE(c.label);
    auto path = dir.write(std::string(c.label) + ".wav", c.bytes);
    std::string error;
    auto clip = AudioClip::load(path, error);
    EXPECT_FALSE(clip);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(BadWav, MissingFileAndFolderAreReported) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(AudioClip::load(dir.path() / "nothing.wav", error));
  EXPECT_EQ(error, (dir.path() / "nothing.wav").string() + ": file not found");
  // The same string is passed again without clearing, so the exact comparison also shows that the
  // second message replaces the first.
  EXPECT_FALSE(AudioClip::load(dir.path(), error));
  EXPECT_EQ(error, dir.path().string() + ": not a regular file");
}

// Every prefix and thousands of corruptions of a good file: each either loads a sane clip or
// is refused with a message. Buffers are sized exactly, so the sanitizer build catches any
// read past the end.
TEST(BadWav, CutAndCorruptedFilesNeverReadPastTheirBytes) {
  // The three-byte LIST payload puts a pad byte into the file, so cuts and edits can hit that as
  // well.
  const Bytes good = riff({chunk("LIST", Bytes{'a', 'b', 'c'}), chunk("fmt ", fmtPayload({})),
                           chunk("data", encodeSamples({}, pattern(40, 1)))});
  auto check = [](const Bytes& bytes) {
    std::string error;
    auto clip = AudioClip::parseWav(bytes, "mem", error, "mem");
    if (clip) {
      EXPECT_GE(clip->channels(), 1);
      EXPECT_LE(clip->channels(), 2);
      EXPECT_GT(clip->frameCount(), 0u);
      EXPECT_LE(clip->samples().size_bytes(), bytes.size());
    } else {
      EXPECT_EQ(error.rfind("mem: ", 0), 0u);
    }
    return clip != nullptr;
  };
  // The whole file must load first; otherwise the refusals of its prefixes would prove nothing.
  ASSERT_TRUE(check(good));
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(check(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))))
        << "prefix of " << n << " bytes";

  // The fixed seed makes each run try the same edits, so a failure can be repeated.
  std::mt19937 random(7);
  for (int trial = 0; trial < 4000; ++trial) {
    Bytes bytes = good;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e)
      bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    // The result is ignored because either outcome is valid: an edit may hit a sample, or write
    // the value that was already there.
    check(bytes);
  }
}

TEST(AudioClipSamples, GeneratedClipsKeepTheirShape) {
  // Four interleaved values in two channels make two frames; index 3 is the second channel of the
  // second frame.
  auto clip = AudioClip::fromSamples(std::vector<float>{0.0f, 1.0f, -1.0f, 2.0f}, 2, 8000, "tone");
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->frameCount(), 2u);
  EXPECT_DOUBLE_EQ(clip->lengthSeconds(), 2.0 / 8000);
  EXPECT_EQ(clip->samples()[3], 32767);  // clamped
  EXPECT_THROW(AudioClip::fromSamples(std::vector<float>{0.0f}, 3, 8000), std::invalid_argument);
  EXPECT_THROW(AudioClip::fromSamples(std::vector<float>{0.0f}, 1, 0), std::invalid_argument);
}

}  // namespace
