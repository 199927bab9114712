// A button control: a labelled rectangle that runs its click handlers when clicked. Popups and
// app cards add and remove handlers; the control drawer calls click() on a press released over
// the button.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/ui/ScreenControl.h"

namespace engine {

class ScreenButton : public ScreenControl {
  ENGINE_COMPONENT(ScreenButton)

 public:
  static void describe(TypeBuilder<ScreenButton>& t);

  const std::string& label() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }
  // The face colour (RGB, each 0..1) of a button drawn without an image; pressed, it darkens.
  Vec3 color() const { return color_; }
  void setColor(Vec3 rgb) { color_ = rgb; }
  // A small picture drawn left of the label, made of shapes by the drawer (no file).
  enum class Icon : int32_t { None = 0, Podium = 1, Star = 2, Grid = 3 };
  Icon icon() const { return static_cast<Icon>(icon_); }
  void setIcon(Icon icon) { icon_ = static_cast<int32_t>(icon); }
  // A button that is not interactable ignores clicks (the drawer greys it out).
  bool interactable() const { return interactable_; }
  void setInteractable(bool interactable) { interactable_ = interactable; }
  // On the topmost modal layer, Escape (or a controller's B) clicks the cancel button and
  // Enter, Space (or a controller's A) the submit button.
  bool cancel() const { return cancel_; }
  void setCancel(bool cancel) { cancel_ = cancel; }
  bool submit() const { return submit_; }
  void setSubmit(bool submit) { submit_ = submit; }

  // Returns an id for removeClickHandler; ids are never reused by the same button.
  int addClickHandler(std::function<void()> handler);
  // False when no handler has that id (already removed, or never added).
  bool removeClickHandler(int id);
  void removeAllClickHandlers();
  size_t clickHandlerCount() const { return live_; }

  // Calls every handler in the order added. Handlers may add and remove handlers: one removed
  // during the click does not run if it has not run yet, and one added runs from the next click.
  void click();

 private:
  struct Handler {
    int id;
    std::function<void()> call;
    bool removed;
  };
  void compact();

  std::string label_;
  Vec3 color_{0.22f, 0.47f, 0.80f};
  int32_t icon_ = 0;  // an Icon value; others draw none
  bool interactable_ = true;
  bool cancel_ = false;
  bool submit_ = false;
  // A deque keeps a running handler in place while others are added behind it.
  std::deque<Handler> handlers_;
  size_t live_ = 0;
  int nextId_ = 1;
  int clickDepth_ = 0;
};

}  // namespace engine
