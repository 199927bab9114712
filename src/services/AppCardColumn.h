// Stacks the shown cards of the more-apps list in one column, top down, and sizes the scroll
// view's content to them: the layout the list's content node carries. Runs every frame while
// the popup is shown, so cards handed out or hidden by a fill need no call.
#pragma once

#include "engine/scene/Component.h"

namespace services {

class AppCardColumn : public engine::Component {
  ENGINE_COMPONENT(AppCardColumn)

 public:
  float spacing = 20.0f;  // reference pixels between two cards, 0 or more
  float padding = 20.0f;  // reference pixels above the first card and below the last, 0 or more

  static void describe(engine::TypeBuilder<AppCardColumn>& t);

  void update() override;
  // Places the active child cards now; returns the column's height in reference pixels.
  float arrange();
};

}  // namespace services
