// Scroll view position: normalised with 1 at the top, clamped, moved by pixels, and the content
// area that child controls follow.
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/ui/ScreenText.h"

namespace engine {
namespace {

// Checks the arithmetic that ties a scroll view's position, its offset in pixels and the place of
// its child controls together. The fixture gives every test a viewport 400 high over content 1000
// high, so the content can move by 600 reference pixels, and most expected numbers come from that
// range. The offset is (1 - position) × range, so position 1 is the top and 0 the bottom.
class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view().setSize({800, 400});
    view().setContentHeight(1000);
  }
  ScrollView& view() { return *view_; }

  // The order of these three members matters, as each one is initialised from the one before.
  Engine engine_;
  SceneNode& node_ = engine_.scene().createNode("scrollmoreapps");
  ScrollView* view_ = &node_.addComponent<ScrollView>();
};

TEST_F(ScrollViewTest, StartsAtTheTopAndClampsSetPositions) {
  EXPECT_FLOAT_EQ(view().verticalPosition(), 1.0f);
  view().setVerticalPosition(1.5f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 1.0f);
  view().setVerticalPosition(-0.25f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 0.0f);
  view().setVerticalPosition(0.3f);
  // NaN compares false with everything and can slip through a plain clamp. The position is 0.3
  // beforehand, so a kept value cannot be mistaken for either end.
  view().setVerticalPosition(std::nanf(""));
  EXPECT_FLOAT_EQ(view().verticalPosition(), 0.3f);
}

TEST_F(ScrollViewTest, PositionOneShowsTheTopOfTheContent) {
  EXPECT_FLOAT_EQ(view().scrollRange(), 600.0f);
  view().setVerticalPosition(1.0f);
  EXPECT_FLOAT_EQ(view().scrollOffset(), 0.0f);
  view().setVerticalPosition(0.0f);
  EXPECT_FLOAT_EQ(view().scrollOffset(), 600.0f);
  view().setVerticalPosition(0.25f);
  // (1 - 0.25) × 600 = 450.
  EXPECT_FLOAT_EQ(view().scrollOffset(), 450.0f);
}

TEST_F(ScrollViewTest, ScrollingDownByPixelsLowersThePositionUntilTheBottom) {
  // Positive pixels move towards the bottom: 300 of 600 takes the position from 1 to 0.5. The next
  // call asks for 1000 with 300 left and stops at 0.
  view().scrollByPixels(300.0f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 0.5f);
  view().scrollByPixels(1000.0f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 0.0f);
  view().scrollByPixels(-150.0f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 0.25f);
  view().scrollByPixels(-5000.0f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 1.0f);
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScroll) {
  // Content of 300 in a viewport of 400 leaves no range, so turning pixels into a position must
  // not divide by it.
  view().setContentHeight(300.0f);
  view().setVerticalPosition(1.0f);
  view().scrollByPixels(100.0f);
  EXPECT_FLOAT_EQ(view().verticalPosition(), 1.0f);
  EXPECT_FLOAT_EQ(view().scrollOffset(), 0.0f);
  view().setContentHeight(-50.0f);
  EXPECT_FLOAT_EQ(view().contentHeight(), 0.0f);
}

TEST_F(ScrollViewTest, ViewportIsTheControlsHeight) {
  // The viewport height is the control's own height, so this also changes the range to 1000 - 250
  // = 750.
  view().setViewportHeight(250.0f);
  EXPECT_FLOAT_EQ(view().size().y, 250.0f);
  EXPECT_FLOAT_EQ(view().size().x, 800.0f);
  EXPECT_FLOAT_EQ(view().scrollRange(), 750.0f);
}

// A card pinned to the top of the content sits at the top of the viewport at position 1 and
// has moved up by the whole scroll range at position 0.
TEST_F(ScrollViewTest, ChildControlsFollowTheScrolledContent) {
  SceneNode& cardNode = engine_.scene().createNode("Card", &node_);
  ScreenText& card = cardNode.addComponent<ScreenText>();
  card.setAnchor({0.5f, 1.0f});
  card.setPivot({0.5f, 1.0f});
  card.setSize({800, 200});
  // 540 × 960 halves every reference pixel.
  ScreenRect viewRect = view().screenRect(540, 960);
  ScreenRect atTop = card.screenRect(540, 960);
  EXPECT_FLOAT_EQ(atTop.max().y, viewRect.max().y);
  // Card and view are both 800 wide and the card is centred in the content, so their left edges
  // meet.
  EXPECT_FLOAT_EQ(atTop.min.x, viewRect.min.x);
  EXPECT_FLOAT_EQ(atTop.size.y, 100.0f);

  view().setVerticalPosition(0.0f);
  ScreenRect atBottom = card.screenRect(540, 960);
  // The range of 600 reference pixels is 300 on this screen, and the card moves up by that much,
  // out above the 200-pixel viewport.
  EXPECT_FLOAT_EQ(atBottom.max().y, viewRect.max().y + 300.0f);
  ScreenRect content = view().childArea(540, 960);
  // At position 0 the bottom of the content, 500 screen pixels high, rests on the bottom of the
  // viewport.
  EXPECT_FLOAT_EQ(content.min.y, viewRect.min.y);
  EXPECT_FLOAT_EQ(content.size.y, 500.0f);
}

}  // namespace
}  // namespace engine
