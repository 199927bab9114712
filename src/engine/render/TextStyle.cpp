// The shared check of the text components' content values and size setters.
#include "engine/render/TextStyle.h"

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneNode.h"

namespace engine {

namespace {
// Keeps a text component's line height finite and above 0 by one shared test: a bad value from
// content gives way to the component's default, while a bad setter call leaves the old value
// standing, and both are logged.
bool isLineHeight(float size) {
  // NaN, 0 and negatives already fail the comparison; infinity passes it, so isfinite has to
  // refuse that.
  return size > 0.0f && std::isfinite(size);
}
}  // namespace

void TextStyle::checkStyle(const Component& owner, const char* sizeField) {
  if (!isLineHeight(lineHeight_)) {
    Log::print(owner.type().name(), " on '", owner.node().path(), "': ", sizeField, " ",
               lineHeight_, " is not above 0; using ", defaultLineHeight_);
    lineHeight_ = defaultLineHeight_;
  }
  if (!isValidTextAlignment(alignment_)) {
    Log::print(owner.type().name(), " on '", owner.node().path(), "': alignment ", alignment_,
               " is not 0 (Left), 1 (Center) or 2 (Right); using Left");
    alignment_ = TextAlignment::Left;
  }
}

void TextStyle::setLineHeight(float height, const char* setter) {
  if (!isLineHeight(height)) {
    Log::print(setter, ": ", height, " is not above 0; ignored");
    return;
  }
  lineHeight_ = height;
}

}  // namespace engine
