// The one place the image decoder is compiled, with only its PNG and JPEG readers: an icon is
// one of those, and the decoder's other readers are not trusted with hostile bytes. The file's
// signature is checked before the decoder sees it; the dimension cap is checked from the header
// first and again by the decoder itself.
#include "engine/platform/WebLoaderPicture.h"

#include <climits>
#include <cstdint>
#include <cstring>

#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {

bool startsWith(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Walks a PNG's chunks before the decoder does: the decoder grows its buffer to whatever size a
// chunk claims before reading it, so a few bytes claiming a 2 GB chunk would cost 2 GB.
bool pngChunksFit(std::string_view bytes, std::string& problem) {
  size_t at = 8;
  bool sawData = false;
  while (at + 8 <= bytes.size()) {
    const uint64_t length = bigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length + 12 > bytes.size() - at) {
      problem = "not a picture (a PNG chunk claims more bytes than the file has)";
      return false;
    }
    if (type == "IDAT") {
      if (length == 0 && !sawData) {
        problem = "not a picture (an empty first PNG data chunk)";
        return false;
      }
      sawData = true;
    }
    if (type == "IEND") break;
    at += static_cast<size_t>(length) + 12;
  }
  return true;
}

// Walks a JPEG's markers the way the decoder finds them and checks every Huffman table: the
// decoder trusts a table's counts and writes past its 256 codes when they add up to more.
bool jpegTablesFit(std::string_view bytes, std::string& problem) {
  auto byteAt = [&](size_t i) -> unsigned {
    return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0u;  // past the end reads 0
  };
  size_t at = 2;
  bool inScan = false;
  while (at < bytes.size()) {
    if (byteAt(at) != 0xff) {
      ++at;  // scan data, or bytes the decoder skips while looking for a marker
      continue;
    }
    while (at < bytes.size() && byteAt(at) == 0xff) ++at;
    if (at >= bytes.size()) break;
    const unsigned marker = byteAt(at++);
    if (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd8) || marker == 0x01) continue;
    if (marker == 0xd9) break;
    if (inScan && marker != 0xc4 && marker != 0xda && marker != 0xdd && (marker & 0xf0) != 0xe0 &&
        marker != 0xfe && marker != 0xdb && marker != 0xdc)
      continue;
    const size_t length = (byteAt(at) << 8) | byteAt(at + 1);
    if (marker == 0xc4) {
      long left = static_cast<long>(length) - 2;
      size_t p = at + 2;
      while (left > 0) {
        unsigned codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byteAt(p + i);
        if (codes > 256) {
          problem = "not a picture (a JPEG Huffman table with more than 256 codes)";
          return false;
        }
        p += 17 + codes;
        left -= 17 + static_cast<long>(codes);
      }
    }
    inScan = marker == 0xda;
    at += length;
  }
  return true;
}

}  // namespace

bool decodeWebPicture(std::string_view bytes, Picture& out, std::string& problem, int maxSide) {
  out = Picture{};
  if (bytes.empty()) {
    problem = "no bytes";
    return false;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    problem = "too large to decode";
    return false;
  }
  if (!startsWith(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8)) &&
      !startsWith(bytes, std::string_view("\xff\xd8\xff", 3))) {
    problem = "not a PNG or JPEG picture";
    return false;
  }
  if (bytes[0] == '\x89' && !pngChunksFit(bytes, problem)) return false;
  if (bytes[0] == '\xff' && !jpegTablesFit(bytes, problem)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    problem = std::string("not a picture (") + stbi_failure_reason() + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    problem = "picture of " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels is larger than " + std::to_string(maxSide) + " on a side";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    problem = std::string("not a picture (") + stbi_failure_reason() + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    stbi_image_free(pixels);
    problem = "picture size changed while decoding";
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  std::memcpy(out.pixels.data(), pixels, out.pixels.size());
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine
