// The set-up shared by the GL frame tests: a hidden window on SDL's offscreen driver (EGL on
// Mesa's software GL), the GL renderer drawing an engine's scene into it, and the drawn frame
// read back as RGBA pixels (support/Frame.h) that can be checked and kept as a PNG.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ContentLibrary.h"
#include "support/Frame.h"

namespace engine {

using testing_support::Frame;
using testing_support::Rgb;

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
