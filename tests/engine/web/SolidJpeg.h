// One-colour JPEG files made in memory, for the picture decoding tests and the catalogue
// benchmark. Carries its own private copy of the JPEG writer, so include it from one file of
// a program only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace testing_web {
namespace {

// A width x height picture of one colour, JPEG at the given quality (1 to 100).
std::string solidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b, int quality = 95) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  std::string out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
      },
      &out, width, height, 3, rgb.data(), quality);
  return out;
}

}  // namespace
}  // namespace testing_web
