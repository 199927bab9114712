// Button click handlers. Removal during a click only marks a handler, so that nothing a running
// handler refers to is destroyed under it; the marked ones go once the outermost click ends.
#include "engine/ui/ScreenButton.h"

#include <algorithm>

namespace engine {

ENGINE_DEFINE_COMPONENT(ScreenButton)

void ScreenButton::describe(TypeBuilder<ScreenButton>& t) {
  describeControl(t);
  t.field<&ScreenButton::label_>("label")
      .field<&ScreenButton::color_>("color")
      .field<&ScreenButton::icon_>("icon")
      .field<&ScreenButton::interactable_>("interactable")
      .field<&ScreenButton::cancel_>("cancel")
      .field<&ScreenButton::submit_>("submit");
}

int ScreenButton::addClickHandler(std::function<void()> handler) {
  int id = nextId_++;
  handlers_.push_back({id, std::move(handler), false});
  ++live_;
  return id;
}

bool ScreenButton::removeClickHandler(int id) {
  for (Handler& h : handlers_) {
    if (h.id == id && !h.removed) {
      h.removed = true;
      --live_;
      if (clickDepth_ == 0) compact();
      return true;
    }
  }
  return false;
}

void ScreenButton::removeAllClickHandlers() {
  for (Handler& h : handlers_) h.removed = true;
  live_ = 0;
  if (clickDepth_ == 0) compact();
}

void ScreenButton::click() {
  if (!interactable_) return;
  ++clickDepth_;
  // Handlers added from here on lie beyond `count` and wait for the next click.
  size_t count = handlers_.size();
  for (size_t i = 0; i < count; ++i) {
    Handler& h = handlers_[i];
    if (!h.removed && h.call) h.call();
  }
  if (--clickDepth_ == 0) compact();
}

void ScreenButton::compact() {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [](const Handler& h) { return h.removed; }),
                  handlers_.end());
}

}  // namespace engine
