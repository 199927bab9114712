// Column layout for the card list; no allocation, it only walks the content node's children.
#include "services/AppCardColumn.h"

#include <algorithm>

#include "engine/ui/ScreenControl.h"
#include "engine/ui/ScrollView.h"

namespace services {

// Places cards by a running offset from the top of the content node and passes the resulting
// height to the nearest scroll view above it. Inactive children and those without a ScreenControl
// take no space.
ENGINE_DEFINE_COMPONENT(AppCardColumn)

void AppCardColumn::describe(engine::TypeBuilder<AppCardColumn>& t) {
  t.field<&AppCardColumn::spacing>("spacing").field<&AppCardColumn::padding>("padding");
}

void AppCardColumn::update() {
  arrange();
}

// With spacing and padding 20, two cards 100 high sit at y -20 and -140 and the height is 260;
// with no cards it is 40.
float AppCardColumn::arrange() {
  const float gap = std::max(0.0f, spacing);
  const float edge = std::max(0.0f, padding);
  float y = edge;
  bool any = false;
  engine::SceneNode& content = node();
  for (size_t i = 0; i < content.childCount(); ++i) {
    engine::SceneNode* card = content.childAt(i);
    if (!card->activeSelf()) continue;
    auto* control = card->getComponent<engine::ScreenControl>();
    if (!control) continue;
    if (any) y += gap;
    control->setAnchor({0.5f, 1.0f});
    control->setPivot({0.5f, 1.0f});
    // The offset grows downwards from the top-centre anchor, hence the minus sign.
    control->setPosition({0.0f, -y});
    y += control->size().y;
    any = true;
  }
  const float height = y + edge;
  for (engine::SceneNode* n = content.parent(); n; n = n->parent()) {
    if (auto* scroll = n->getComponent<engine::ScrollView>()) {
      scroll->setContentHeight(height);
      break;
    }
  }
  return height;
}

}  // namespace services
