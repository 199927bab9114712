// Swipe recognition: the length threshold in whole pixels, the dominant axis with exact
// diagonals refused, one swipe per stroke decided at once, taps and dropped swipes.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/ScriptedInput.h"
#include "game/player/SwipeControls.h"
#include "support/EngineFixture.h"

using game::SwipeDirection;

namespace {

// Positive dy points up, as the StraightUp row shows by expecting Jump. The label becomes part of
// the test's name through the lambda below, so it must be unique and made of letters and digits
// only.
struct Stroke {
  const char* label;
  float dx, dy;
  int width;
  SwipeDirection expected;
};

// Empty because classifyStroke is a free function: the rows need no scene, only the parameter.
class StrokeDirection : public ::testing::TestWithParam<Stroke> {};

TEST_P(StrokeDirection, FollowsTheDominantAxisPastTheThreshold) {
  const Stroke& s = GetParam();
  EXPECT_EQ(game::classifyStroke(s.dx, s.dy, s.width), s.expected);
}

// The limit grows with the width and must be exceeded, not just met. A fifteenth of the width fits
// these rows: 1080 gives 72, so 72 fails and 72.5 passes; 1000 gives 66.67, cut to 66, so 66 fails
// and 66.5 passes. The rows with 99 against 100 show that one pixel settles the axis.
INSTANTIATE_TEST_SUITE_P(
    Table, StrokeDirection,
    ::testing::Values(Stroke{"JustTooShortOn1080", 72, 0, 1080, SwipeDirection::Null},
                      Stroke{"LongEnoughOn1080", 72.5f, 0, 1080, SwipeDirection::Right},
                      Stroke{"ThresholdTruncatedOn1000", 66.5f, 0, 1000, SwipeDirection::Right},
                      Stroke{"AtTruncatedThresholdOn1000", 0, 66, 1000, SwipeDirection::Null},
                      Stroke{"StraightUp", 0, 100, 1080, SwipeDirection::Jump},
                      Stroke{"StraightDown", 0, -100, 1080, SwipeDirection::Duck},
                      Stroke{"UpAndABitRight", 99, 100, 1080, SwipeDirection::Jump},
                      Stroke{"RightAndABitUp", 100, 99, 1080, SwipeDirection::Right},
                      Stroke{"LeftAndABitDown", -100, -99, 1080, SwipeDirection::Left},
                      Stroke{"DownAndABitLeft", -99, -100, 1080, SwipeDirection::Duck},
                      Stroke{"ExactDiagonal", 100, 100, 1080, SwipeDirection::Null},
                      Stroke{"ExactOtherDiagonal", -100, 100, 1080, SwipeDirection::Null}),
    [](const auto& info) { return std::string(info.param.label); });

struct Swipes : testing_support::EngineFixture {
  game::SwipeControls* swipe = nullptr;
  // The engine is handed a bare pointer to this device, so the fixture keeps it alive while frames
  // run.
  std::unique_ptr<engine::ScriptedInput> device;

  void SetUp() override {
    EngineFixture::SetUp();
    swipe = &scene().createNode("Player").addComponent<game::SwipeControls>();
  }
  // Each script line begins with the frame it takes effect on. The screen line put in front fixes
  // the width at 1080, so strokes in these tests need more than 72 px.
  void script(const std::string& text) {
    std::istringstream in("0 screen 1080 1920\n" + text);
    device = std::make_unique<engine::ScriptedInput>(engine::parseInputScript(in, "swipes"));
    engine->setInputDevice(device.get());
  }
  // Runs to the end of `frame` (inclusive) and reads the recogniser as the player would.
  SwipeDirection readAfter(uint64_t frame) {
    while (engine->clock().frameCount() <= frame) frames(1);
    // Reading uses the swipe up, so a second call for the same stroke gets Null.
    return swipe->getSwipeDirection();
  }
};

// Length is measured from where the finger went down: frame 3 adds only 60 px to the earlier 40,
// and the sum of 100 passes the limit.
TEST_F(Swipes, ADirectionIsDecidedAsSoonAsTheStrokeIsLongEnough) {
  script("1 down 500 500\n2 move 540 500\n3 move 600 500\n4 move 600 800\n6 up 600 800\n");
  EXPECT_EQ(readAfter(2), SwipeDirection::Null);   // 40 px: not yet
  EXPECT_EQ(readAfter(3), SwipeDirection::Right);  // 100 px right: decided, stroke used up
  EXPECT_EQ(readAfter(6), SwipeDirection::Null);   // curling upward later changes nothing
  EXPECT_EQ(swipe->iTouchStateFlag, 0);
}

TEST_F(Swipes, EachSwipeIsHandedOutOnce) {
  script("1 down 500 500\n2 move 500 700\n3 up 500 700\n");
  // Frames count from 0, so four of them take in the lift at frame 3.
  frames(4);
  EXPECT_EQ(swipe->getSwipeDirection(), SwipeDirection::Jump);
  EXPECT_EQ(swipe->getSwipeDirection(), SwipeDirection::Null);
}

TEST_F(Swipes, ATapYieldsNothingAndReturnsToIdle) {
  script("1 down 500 500\n2 up 500 500\n");
  frames(2);
  // State 1 means a stroke is being followed; the lift at frame 2 brings it back to 0.
  EXPECT_EQ(swipe->iTouchStateFlag, 1);
  frames(1);
  EXPECT_EQ(swipe->iTouchStateFlag, 0);
  EXPECT_EQ(swipe->getSwipeDirection(), SwipeDirection::Null);
}

TEST_F(Swipes, ASecondStrokeDropsAnUnreadSwipe) {
  script("1 down 500 500\n2 move 500 300\n3 up 500 300\n5 down 500 500\n6 move 510 500\n");
  frames(4);
  // Looks at the field itself, since getSwipeDirection would consume the Duck and leave the second
  // stroke nothing to drop.
  EXPECT_EQ(swipe->sSwipeDirection, SwipeDirection::Duck);
  frames(3);  // the new stroke began at frame 5 and is still short
  EXPECT_EQ(swipe->getSwipeDirection(), SwipeDirection::Null);
}

TEST_F(Swipes, ADiagonalStrokeIsRecognisedOnceItLeavesTheDiagonal) {
  script("1 down 100 100\n2 move 200 200\n3 move 300 300\n4 move 300 420\n");
  EXPECT_EQ(readAfter(3), SwipeDirection::Null);
  // A refused diagonal does not use up the stroke: it is still followed, and at frame 4 the offset
  // of 200 across and 320 up gives Jump.
  EXPECT_EQ(swipe->iTouchStateFlag, 1);
  EXPECT_EQ(readAfter(4), SwipeDirection::Jump);
}

}  // namespace
