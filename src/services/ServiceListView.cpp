// Shows and hides the panel with its model and fills the rows when a model opens.
#include "services/ServiceListView.h"

#include <algorithm>

#include "engine/scene/SceneNode.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenText.h"
#include "engine/ui/ScrollView.h"

namespace services {

namespace {
// Room above and below the rows in the scrolled column, reference pixels.
constexpr float kRowsPadding = 20.0f;
}  // namespace

void ServiceListView::start() {
  if (rowsText) text_ = rowsText->getComponent<engine::ScreenText>();
  if (rows) scroll_ = rows->getComponent<engine::ScrollView>();
  if (closeButton) {
    if (auto* b = closeButton->getComponent<engine::ScreenButton>())
      b->addClickHandler([this] {
        if (openModel()) closeModel();
      });
  }
  if (panel) panel->setActive(false);
}

void ServiceListView::update() {
  const void* model = openModel();
  if (model == shown_) return;
  shown_ = model;
  if (model) showRows();
  if (panel) panel->setActive(model != nullptr);
}

void ServiceListView::showRows() {
  if (!text_) return;
  std::string text = describeRows();
  const size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const float height = static_cast<float>(lines) * text_->fontSize() * 1.25f + 2 * kRowsPadding;
  text_->setText(std::move(text));
  text_->setSize({text_->size().x, height});
  if (scroll_) {
    scroll_->setContentHeight(height);
    scroll_->setVerticalPosition(1.0f);
  }
}

}  // namespace services
