// The base of the screen controls (text, image, button, scroll view): a rectangle laid out in
// pixels of a 1080 × 1920 reference screen, and a visible flag. The control drawer reads them and
// turns pointer presses into clicks; services build popups and lists from them.
//
// Layout: the rectangle hangs from the nearest ancestor node that carries a screen control (its
// child area; a scroll view's is its scrolled content), or from the whole screen. `anchor` picks
// a point of that area as fractions (0, 0 lower left, 1, 1 upper right); `position` offsets the
// control's `pivot` point (fractions of its own size) from there. The reference pixels become
// screen pixels by one factor, min(screenW ÷ 1080, screenH ÷ 1920), so that a layout made for the
// reference screen fits on any screen. A control marked `fill` is its whole area instead.
//
// That factor follows the screen's height on a landscape screen, where a panel made for a phone
// comes out small in the middle of a wide window; `landscapeGrowth` draws such a control, and
// everything laid out inside it, that many times larger there, about its own pivot, as far as
// it still fits its area.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/platform/Log.h"
#include "engine/scene/Component.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class ScreenControl : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;
  // Screen pixels per reference pixel on a screen of that size.
  static float layoutScale(int screenW, int screenH);

  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 fractions) { anchor_ = fractions; }
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 fractions) { pivot_ = fractions; }
  // Reference pixels, +y up.
  Vec2 position() const { return position_; }
  void setPosition(Vec2 referencePixels) { position_ = referencePixels; }
  // Reference pixels; negative parts are taken as 0.
  Vec2 size() const { return size_; }
  void setSize(Vec2 referencePixels);
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // A modal control (a popup's backdrop, a service screen's panel) takes every press while it
  // is on screen: the controls drawn before it and the 3D scene get none, wherever the press.
  bool modal() const { return modal_; }
  void setModal(bool modal) { modal_ = modal; }
  // A filling control (a popup's dim cover) takes its whole area, the screen or its parent's
  // child area, whatever its anchor, pivot, position and size say.
  bool fill() const { return fill_; }
  void setFill(bool fill) { fill_ = fill; }
  // How many times larger the control and its content are drawn on a screen wider than tall,
  // 1 or more (1: as on a phone); the growth stops where the control would leave 5 % of its
  // area free on either axis. A portrait screen ignores it.
  float landscapeGrowth() const { return landscapeGrowth_; }
  void setLandscapeGrowth(float growth);
  // Screen pixels per reference pixel for this control's own size and for what is laid out
  // inside it (text sizes too): the layout factor with this control's growth and its parents'.
  float contentScale(int screenW, int screenH) const;
  // Visible itself, with every control above it visible and the node active.
  bool shownInHierarchy() const;

  // Where the control lies on a screen of that size, in screen pixels from the lower left.
  ScreenRect screenRect(int screenW, int screenH) const;
  // The same on the engine's current screen size; only for controls in a scene.
  ScreenRect screenRect() const;
  // The area the controls on child nodes are laid out in.
  ScreenRect childArea(int screenW, int screenH) const;

  ~ScreenControl() override;
  // A control in a scene marks its node, so that the drawer finds the controls without
  // walking the rest of the scene.
  void onCreate() override;
  void onDestroy() override;

 protected:
  // Lists the rectangle fields in a derived control's own describe.
  template <class T>
  static void describeControl(TypeBuilder<T>& t) {
    t.template field<&ScreenControl::anchor_>("anchor")
        .template field<&ScreenControl::pivot_>("pivot")
        .template field<&ScreenControl::position_>("position")
        .template field<&ScreenControl::size_>("size")
        .template field<&ScreenControl::visible_>("visible")
        .template field<&ScreenControl::modal_>("modal")
        .template field<&ScreenControl::fill_>("fill")
        .template field<&ScreenControl::landscapeGrowth_>("landscapeGrowth");
  }
  // The child area of a control lying at `rect` whose content is drawn at `scale` screen pixels
  // per reference pixel: the rectangle itself unless the control moves its content (scrolling).
  virtual ScreenRect childAreaAt(const ScreenRect& rect, float scale) const;
  // One log line "<Type> on '<node path>': <parts>", for bad content values.
  template <class... Parts>
  void reportProblem(const Parts&... parts) const {
    Log::print(type().name(), " on '", node().path(), "': ", parts...);
  }

 private:
  const ScreenControl* parentControl() const;
  void unmark();
  // The control's rectangle and its content scale, in one walk up its parents.
  void layOut(int screenW, int screenH, ScreenRect& rect, float& scale) const;
  // The growth actually used on that screen, given the scale and area it is laid out in.
  float growthIn(const ScreenRect& area, float baseScale, int screenW, int screenH) const;

  Vec2 anchor_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 position_{0, 0};
  Vec2 size_{100, 100};
  bool visible_ = true;
  bool modal_ = false;
  bool fill_ = false;
  float landscapeGrowth_ = 1.0f;
  bool marked_ = false;
};

}  // namespace engine
