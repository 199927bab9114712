// Rectangle layout of screen controls: anchor, pivot and offset inside the parent's child area,
// scaled from the reference screen.
#include "engine/ui/ScreenControl.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/scene/SceneNode.h"

namespace engine {

namespace {
Vec2 nonNegative(Vec2 v) {
  // NaN compares false both ways, so it becomes 0 too.
  return {v.x > 0.0f ? v.x : 0.0f, v.y > 0.0f ? v.y : 0.0f};
}
}  // namespace

float ScreenControl::layoutScale(int screenW, int screenH) {
  float w = static_cast<float>(std::max(screenW, 1));
  float h = static_cast<float>(std::max(screenH, 1));
  return std::min(w / kReferenceWidth, h / kReferenceHeight);
}

void ScreenControl::setSize(Vec2 referencePixels) {
  size_ = nonNegative(referencePixels);
}

ScreenControl::~ScreenControl() {
  // Freed without its destroy hook (a node dropped outside the scene's bookkeeping).
  unmark();
}

void ScreenControl::onDestroy() {
  unmark();
}

void ScreenControl::unmark() {
  if (!marked_) return;
  marked_ = false;
  node().addMark(SceneNode::Mark::ScreenControl, -1);
}

void ScreenControl::onCreate() {
  if (!marked_) {
    marked_ = true;
    node().addMark(SceneNode::Mark::ScreenControl, 1);
  }
  if (!(size_.x >= 0.0f) || !(size_.y >= 0.0f)) {
    reportProblem("size [", size_.x, ", ", size_.y, "] has a negative part; using 0 for it");
    size_ = nonNegative(size_);
  }
}

const ScreenControl* ScreenControl::parentControl() const {
  for (const SceneNode* n = node().parent(); n; n = n->parent())
    if (const auto* c = n->getComponent<ScreenControl>()) return c;
  return nullptr;
}

bool ScreenControl::shownInHierarchy() const {
  if (!visible_ || !node().activeInHierarchy()) return false;
  for (const SceneNode* n = node().parent(); n; n = n->parent())
    for (const auto& c : n->components())
      if (const auto* s = dynamic_cast<const ScreenControl*>(c.get()); s && !s->visible_)
        return false;
  return true;
}

ScreenRect ScreenControl::screenRect(int screenW, int screenH) const {
  ScreenRect area;
  if (const ScreenControl* parent = parentControl())
    area = parent->childArea(screenW, screenH);
  else
    area = {{0, 0},
            {static_cast<float>(std::max(screenW, 1)), static_cast<float>(std::max(screenH, 1))}};
  if (fill_) return area;
  float scale = layoutScale(screenW, screenH);
  Vec2 size = size_ * scale;
  Vec2 at{area.min.x + anchor_.x * area.size.x + position_.x * scale,
          area.min.y + anchor_.y * area.size.y + position_.y * scale};
  return {{at.x - pivot_.x * size.x, at.y - pivot_.y * size.y}, size};
}

ScreenRect ScreenControl::screenRect() const {
  const InputState& in = engine().input();
  return screenRect(in.screenWidth(), in.screenHeight());
}

ScreenRect ScreenControl::childArea(int screenW, int screenH) const {
  return screenRect(screenW, screenH);
}

}  // namespace engine
