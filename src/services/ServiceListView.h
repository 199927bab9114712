// The base of the leaderboards and achievements views: a panel of screen controls (a title, a
// scrolling column of text rows and a Close button) shown while the service's screen model is
// open. Each frame it asks the derived view for the open model; the rows are written only when
// a model opens. The panel's nodes come from the view's template (assets/templates/ServiceViews).
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace engine {
class ScreenButton;
class ScreenText;
class ScrollView;
}  // namespace engine

namespace services {

class ServiceListView : public engine::Component {
 public:
  // The panel node, shown while the model is open.
  engine::SceneNode* panel = nullptr;
  // The scroll view holding the rows, and the text control with one row a line.
  engine::SceneNode* rows = nullptr;
  engine::SceneNode* rowsText = nullptr;
  engine::SceneNode* closeButton = nullptr;

  void start() override;
  void update() override;

  // Whether the panel is up (a model was open in the last frame).
  bool isShown() const { return shown_ != nullptr; }

 protected:
  template <class T>
  static void describeList(engine::TypeBuilder<T>& t) {
    t.template field<&ServiceListView::panel>("panel")
        .template field<&ServiceListView::rows>("rows")
        .template field<&ServiceListView::rowsText>("rowsText")
        .template field<&ServiceListView::closeButton>("closeButton");
  }
  // The open model, or null; compared by address to see a new one open.
  virtual const void* openModel() const = 0;
  // The rows of the open model, one a line.
  virtual std::string describeRows() const = 0;
  // The Close button: closes the open model.
  virtual void closeModel() = 0;

 private:
  void showRows();

  const void* shown_ = nullptr;
  engine::ScreenText* text_ = nullptr;
  engine::ScrollView* scroll_ = nullptr;
};

}  // namespace services
