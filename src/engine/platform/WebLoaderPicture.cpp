// The one place the image decoder is compiled, with only its PNG and JPEG readers: an icon is
// one of those, and the decoder's other readers are not trusted with hostile bytes. The file's
// signature is checked before the decoder sees it; the dimension cap is checked from the header
// first and again by the decoder itself.
#include "engine/platform/WebLoaderPicture.h"

#include <climits>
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
