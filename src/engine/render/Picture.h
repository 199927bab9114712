// A decoded picture in memory: size and RGBA8 pixels. Screen images show it; the renderer turns
// it into a texture; loaders (files, the web) fill it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Picture {
  int width = 0;   // pixels
  int height = 0;  // pixels
  // Four bytes a pixel (red, green, blue, alpha), rows from the top of the picture down.
  std::vector<uint8_t> pixels;

  // Positive size and exactly width × height × 4 bytes.
  bool valid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
};

}  // namespace engine
