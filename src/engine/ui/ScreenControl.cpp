// Rectangle layout of screen controls: anchor, pivot and offset inside the parent's child area,
// scaled from the reference screen.
#include "engine/ui/ScreenControl.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/scene/SceneNode.h"

namespace engine {

namespace {
// Works out where a control lies for a given screen size. layOut() climbs through the ancestor
// controls by recursion, takes the nearest one's child area and scale, and places this control
// inside; the public queries each run it afresh, so no result is kept between calls. onCreate()
// repairs field values that are out of range and counts the control on its node, which unmark()
// undoes.
Vec2 nonNegative(Vec2 v) {
  // NaN compares false both ways, so it becomes 0 too.
  return {v.x > 0.0f ? v.x : 0.0f, v.y > 0.0f ? v.y : 0.0f};
}
}  // namespace

// The smaller ratio wins, so the whole reference screen fits: at twice its width and 1.5 times its
// height the scale is 1.5. Sizes below 1 count as 1, which keeps the scale above zero.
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

// The flag lets onDestroy() and the destructor both call this while the node's count drops once.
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
  // Written as a negation so that NaN is caught as well.
  if (!(landscapeGrowth_ >= 1.0f)) {
    reportProblem("landscapeGrowth ", landscapeGrowth_, " is below 1; using 1");
    landscapeGrowth_ = 1.0f;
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
  // Looks at every component of each ancestor, so one hidden control there is enough to hide this
  // one.
  for (const SceneNode* n = node().parent(); n; n = n->parent())
    for (const auto& c : n->components())
      if (const auto* s = dynamic_cast<const ScreenControl*>(c.get()); s && !s->visible_)
        return false;
  return true;
}

void ScreenControl::setLandscapeGrowth(float growth) {
  // NaN fails the comparison and is taken as no growth.
  landscapeGrowth_ = growth > 1.0f ? growth : 1.0f;
}

float ScreenControl::growthIn(const ScreenRect& area, float baseScale, int screenW,
                              int screenH) const {
  if (!(landscapeGrowth_ > 1.0f) || screenW <= screenH || fill_) return 1.0f;
  constexpr float kRoom = 0.95f;
  float growth = landscapeGrowth_;
  // With an area 1000 wide, a size of 400, a base scale of 1 and a growth of 3, the limit is 0.95
  // * 1000 / 400 = 2.375. A zero size is skipped, as it would divide by zero.
  if (size_.x > 0) growth = std::min(growth, kRoom * area.size.x / (size_.x * baseScale));
  if (size_.y > 0) growth = std::min(growth, kRoom * area.size.y / (size_.y * baseScale));
  // A control already too big for the room gives a ratio below 1; it keeps its size instead of
  // shrinking.
  return std::max(growth, 1.0f);
}

void ScreenControl::layOut(int screenW, int screenH, ScreenRect& rect, float& scale) const {
  ScreenRect area;
  float base = layoutScale(screenW, screenH);
  if (const ScreenControl* parent = parentControl()) {
    ScreenRect parentRect;
    // Overwrites `base` with the parent's own scale, so a parent's growth carries down to its
    // children.
    parent->layOut(screenW, screenH, parentRect, base);
    area = parent->childAreaAt(parentRect, base);
  } else {
    area = {{0, 0},
            {static_cast<float>(std::max(screenW, 1)), static_cast<float>(std::max(screenH, 1))}};
  }
  if (fill_) {
    rect = area;
    scale = base;
    return;
  }
  scale = base * growthIn(area, base, screenW, screenH);
  const Vec2 size = size_ * scale;
  // The offset uses `base`, not `scale`, so growth enlarges the control about its pivot without
  // moving that point.
  const Vec2 at{area.min.x + anchor_.x * area.size.x + position_.x * base,
                area.min.y + anchor_.y * area.size.y + position_.y * base};
  // For an area 1000 wide starting at 0, anchor 0.5, offset 10 and base 2 give 520; a pivot of 0.5
  // on a width of 200 puts the left edge at 420.
  rect = {{at.x - pivot_.x * size.x, at.y - pivot_.y * size.y}, size};
}

float ScreenControl::contentScale(int screenW, int screenH) const {
  ScreenRect rect;
  float scale = 1.0f;
  layOut(screenW, screenH, rect, scale);
  return scale;
}

ScreenRect ScreenControl::screenRect(int screenW, int screenH) const {
  ScreenRect rect;
  float scale = 1.0f;
  layOut(screenW, screenH, rect, scale);
  return rect;
}

ScreenRect ScreenControl::screenRect() const {
  const InputState& in = engine().input();
  return screenRect(in.screenWidth(), in.screenHeight());
}

ScreenRect ScreenControl::childArea(int screenW, int screenH) const {
  ScreenRect rect;
  float scale = 1.0f;
  layOut(screenW, screenH, rect, scale);
  return childAreaAt(rect, scale);
}

ScreenRect ScreenControl::childAreaAt(const ScreenRect& rect, float) const {
  return rect;
}

}  // namespace engine
