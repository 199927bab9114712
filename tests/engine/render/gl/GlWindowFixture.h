// The set-up shared by the GL frame tests: a hidden window on SDL's offscreen driver (EGL on
// Mesa's software GL), the GL renderer drawing an engine's scene into it, and the drawn frame
// read back as RGBA pixels that can be checked and kept as a PNG under build/render-frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ContentLibrary.h"

namespace engine {

struct Rgb {
  int r, g, b;
};

// The window's pixels as GL has drawn them so far.
class Frame {
 public:
  Frame(int w, int h);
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
  // Colours among a sample of the pixels; a blank frame has one or two.
  int distinctColours() const;
  // Writes build/render-frames/<name>, upright.
  void save(const std::string& name) const;

 private:
  int w_, h_;
  std::vector<uint8_t> pixels_;
};

class GlWindowFixture : public ::testing::Test {
 protected:
  // Opens a hidden width x height window with the renderer. Skips the test where no GL 3.3
  // context can be made; callers return when IsSkipped() or HasFatalFailure().
  void openWindow(int width, int height);
  // The engine on `content`, drawing with the renderer and then with `more`, told the
  // screen's size.
  void startEngine(std::unique_ptr<ContentLibrary> content,
                   std::initializer_list<EngineSystem*> more = {});
  // The engine first: its scene's components talk to the renderer while they go.
  void TearDown() override;
  Frame readFrame() const { return Frame(w_, h_); }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Engine> engine_;
  int w_ = 0, h_ = 0;  // drawable size, pixels
};

}  // namespace engine
