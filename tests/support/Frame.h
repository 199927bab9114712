// The pixels of the frame GL has drawn so far in the current context, read back as RGBA, for
// the tests that draw in a hidden window: single pixels and counts over areas, a sampled count
// of distinct colours, the mean brightness, and the frame kept as a PNG under
// build/render-frames. The program's one copy of the PNG writer's code is compiled by the file
// that defines STB_IMAGE_WRITE_IMPLEMENTATION.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>

namespace testing_support {

struct Rgb {
  int r, g, b;
  // Mean of the three, 0..255.
  double brightness() const { return (r + g + b) / 3.0; }
};

class Frame {
 public:
  // Every `kColourStride`-th pixel is sampled for distinctColours: with it a blank frame shows
  // one or two colours and a drawn scene many dozens.
  static constexpr size_t kColourStride = 37;

  Frame(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h * 4) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  int width() const { return w_; }
  int height() const { return h_; }
  // Pixel (x, y) from the lower left, as the camera's screen points count; coordinates off the
  // frame are held to its edge.
  Rgb at(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixels of the whole frame for which `match` holds.
  template <class Match>
  int count(Match&& match) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += match(at(x, y)) ? 1 : 0;
    return n;
  }
  // Pixels within `radius` of (x, y) for which `match` holds.
  template <class Match>
  int count(int x, int y, int radius, Match&& match) const {
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
      for (int i = x - radius; i <= x + radius; ++i)
        if (i >= 0 && j >= 0 && i < w_ && j < h_ && match(at(i, j))) ++n;
    return n;
  }
  // The lowest and highest rows holding a matching pixel, -1 when none does.
  template <class Match>
  std::pair<int, int> rows(Match&& match) const {
    int lo = -1, hi = -1;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (match(at(x, y))) {
          if (lo < 0) lo = y;
          hi = y;
          break;
        }
    return {lo, hi};
  }
  // Colours among a sample of the pixels.
  int distinctColours() const {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < pixels_.size(); i += 4 * kColourStride) {
      const uint32_t c = pixels_[i] << 16 | pixels_[i + 1] << 8 | pixels_[i + 2];
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return static_cast<int>(seen.size());
  }
  // How many pixels differ from `other`'s (of the same size) by more than `tolerance` (0..255)
  // in any of red, green and blue.
  int pixelsDifferentFrom(const Frame& other, int tolerance = 0) const {
    int n = 0;
    auto off = [&](size_t i) { return std::abs(pixels_[i] - other.pixels_[i]) > tolerance; };
    for (size_t i = 0; i < pixels_.size() && i < other.pixels_.size(); i += 4)
      if (off(i) || off(i + 1) || off(i + 2)) ++n;
    return n;
  }
  // Mean brightness of the whole frame, 0..255.
  double brightness() const {
    double sum = 0;
    for (size_t i = 0; i < pixels_.size(); i += 4)
      sum += pixels_[i] + pixels_[i + 1] + pixels_[i + 2];
    return sum / (3.0 * w_ * h_);
  }
  // Writes build/render-frames/<name>, upright.
  void save(const std::string& name) const {
    const std::filesystem::path folder = std::filesystem::path(GETAWAY_BUILD_DIR) / "render-frames";
    std::filesystem::create_directories(folder);
    stbi_flip_vertically_on_write(1);
    stbi_write_png((folder / name).c_str(), w_, h_, 4, pixels_.data(), w_ * 4);
  }

 private:
  int w_, h_;
  std::vector<uint8_t> pixels_;
};

}  // namespace testing_support
