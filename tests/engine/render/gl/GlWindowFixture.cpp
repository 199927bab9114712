// The shared GL window and frame read-back of the GL frame tests, and the one copy of the PNG
// writer's code in their program.
#include "GlWindowFixture.h"

#include <epoxy/gl.h>

#include "engine/EngineComponents.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

// Mesa's GL driver keeps a few blocks from its start-up and first draw until the process ends;
// a process that drew with it cannot be leak-checked, so sanitizer builds skip the check here.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace engine {

void GlWindowFixture::openWindow(int width, int height) {
  registerEngineComponents();
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.resizable = false;
  o.vsync = false;
  o.requireDisplay = false;
  std::string error;
  window_ = Window::open(o, error);
  if (!window_) GTEST_SKIP() << "no GL 3.3 context here: " << error;
  renderer_ = Renderer::create(error);
  ASSERT_NE(renderer_, nullptr) << error;
  w_ = window_->drawableWidth();
  h_ = window_->drawableHeight();
  renderer_->setFramebufferSize(w_, h_);
}

void GlWindowFixture::startEngine(std::unique_ptr<ContentLibrary> content,
                                  std::initializer_list<EngineSystem*> more) {
  engine_ = std::make_unique<Engine>(std::move(content));
  engine_->addSystem(renderer_.get());
  for (EngineSystem* system : more) engine_->addSystem(system);
  InputEvent screen{InputEvent::Type::Screen};
  screen.x = static_cast<float>(w_);
  screen.y = static_cast<float>(h_);
  engine_->deliver(screen);
}

void GlWindowFixture::TearDown() {
  engine_.reset();
  renderer_.reset();
  window_.reset();
}

}  // namespace engine
