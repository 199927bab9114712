// Image control fields.
#include "engine/ui/ScreenImage.h"

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenImage)

void ScreenImage::describe(TypeBuilder<ScreenImage>& t) {
  // The base keeps these fields private, so only its own helper can name them.
  describeControl(t);
  t.field<&ScreenImage::tint_>("tint").field<&ScreenImage::alpha_>("alpha");
}

}  // namespace engine
