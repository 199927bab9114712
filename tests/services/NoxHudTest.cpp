// The progress overlay on game time, through real frames: the 10 s watchdog, a result shown for
// 1 s, a success overtaken by the watchdog, and a new Showhud starting the watchdog over.
#include <gtest/gtest.h>

#include <string>

#include "ServicesFixture.h"
#include "engine/ui/ScreenText.h"
#include "services/Nox_HUD.h"

namespace {

using services::Nox_HUD;

// The shown() helper can be called at any time, but message() and icon() read the overlay directly
// and need a Showhud first.
struct Hud : services_test::ServicesFixture {
  Nox_HUD* hud = nullptr;

  void SetUp() override {
    ServicesFixture::SetUp();
    hud = Nox_HUD::Instance(scene());
    frames(3);
  }
  bool shown() const { return hud->Hud && hud->Hud->activeSelf(); }
  std::string message() const {
    return hud->Hud->getComponentInChildren<engine::ScreenText>()->text();
  }
  // The one active icon's name, or "" when none or several are active.
  std::string icon() const {
    std::string active;
    for (size_t i = 0; i < hud->Hudicons->childCount(); ++i) {
      engine::SceneNode* n = hud->Hudicons->childAt(i);
      if (!n->activeSelf()) continue;
      if (!active.empty()) return "";
      active = n->name();
    }
    return active;
  }
};

TEST_F(Hud, TheTemplateHasItsIconsThreeFirstChildrenDown) {
  hud->Showhud("Loading scores");
  ASSERT_NE(hud->Hud, nullptr);
  EXPECT_EQ(hud->Hud->name(), "Nox_HUD");
  ASSERT_NE(hud->Hudicons, nullptr);
  EXPECT_EQ(hud->Hudicons, hud->Hud->childAt(0)->childAt(0)->childAt(0));
  ASSERT_EQ(hud->Hudicons->childCount(), 3u);
  EXPECT_EQ(hud->Hudicons->childAt(0)->name(), "Loading");
  EXPECT_EQ(hud->Hudicons->childAt(1)->name(), "Success");
  EXPECT_EQ(hud->Hudicons->childAt(2)->name(), "Fail");
  EXPECT_EQ(message(), "Loading scores");
  EXPECT_EQ(icon(), "Loading");
  EXPECT_TRUE(shown());
}

TEST_F(Hud, NoResultWithinTenSecondsShowsFailThenHidesOneSecondLater) {
  double t0 = now();
  hud->Showhud("Signing in");
  runUntil(t0 + 9.9);
  EXPECT_TRUE(shown());
  EXPECT_EQ(icon(), "Loading");
  EXPECT_EQ(message(), "Signing in");

  // The checks sit 0.05 to 0.1 s either side of a deadline, so that a frame's length does not
  // decide the outcome: the failure shows at 10 s and hides at 11 s.
  runUntil(t0 + 10.05);
  EXPECT_TRUE(shown());
  EXPECT_EQ(icon(), "Fail");
  EXPECT_EQ(message(), "Fail !");

  runUntil(t0 + 10.95);
  EXPECT_TRUE(shown());
  runUntil(t0 + 11.05);
  EXPECT_FALSE(shown());
}

TEST_F(Hud, ASuccessAtNineAndAHalfSecondsIsOvertakenByTheWatchdog) {
  double t0 = now();
  hud->Showhud("Saving");
  runUntil(t0 + 9.5);
  // The success sets its own hide for 9.5 + 1 = 10.5 s but leaves the watchdog running. At 10 s
  // that turns the overlay to Fail, and at 10.5 s the success's hide still takes it away.
  hud->HideHudWithSuccess("Saved");
  EXPECT_EQ(icon(), "Success");
  EXPECT_EQ(message(), "Saved");

  runUntil(t0 + 10.05);
  EXPECT_TRUE(shown());
  EXPECT_EQ(icon(), "Fail");
  EXPECT_EQ(message(), "Fail !");

  runUntil(t0 + 10.45);
  EXPECT_TRUE(shown());
  runUntil(t0 + 10.55);
  EXPECT_FALSE(shown());
  // Hiding cancelled the failure's own hide at 11 s.
  EXPECT_EQ(engine->scheduler().pendingCount(hud), 0);
}

TEST_F(Hud, ASecondShowhudStartsTheWatchdogOver) {
  double t0 = now();
  hud->Showhud("First");
  runUntil(t0 + 6.0);
  // The first watchdog would have fired at t0 + 10; at t0 + 10.5 the overlay still shows Loading,
  // because this call moved the deadline to about t0 + 16.
  hud->Showhud("Second");
  double t1 = now();
  runUntil(t0 + 10.5);
  EXPECT_TRUE(shown());
  EXPECT_EQ(icon(), "Loading");
  EXPECT_EQ(message(), "Second");
  runUntil(t1 + 9.95);
  EXPECT_EQ(icon(), "Loading");
  runUntil(t1 + 10.05);
  EXPECT_EQ(icon(), "Fail");
  runUntil(t1 + 11.05);
  EXPECT_FALSE(shown());
}

TEST_F(Hud, AFailureShowsForOneSecond) {
  double t0 = now();
  hud->Showhud("Unlocking");
  runUntil(t0 + 2.0);
  // The failure at 2 s hides at 3 s, and that hide also drops the watchdog due at 10 s, so nothing
  // is left to fire by 12 s.
  hud->HideHudWithFail("No connection");
  EXPECT_EQ(icon(), "Fail");
  EXPECT_EQ(message(), "No connection");
  runUntil(t0 + 2.95);
  EXPECT_TRUE(shown());
  runUntil(t0 + 3.05);
  EXPECT_FALSE(shown());
  // The watchdog went with the hide.
  runUntil(t0 + 12.0);
  EXPECT_FALSE(shown());
}

TEST_F(Hud, HideHudIsAtOnceAndCancelsTheWatchdog) {
  hud->Showhud("Working");
  hud->HideHud();
  EXPECT_FALSE(shown());
  // A zero count shows that the timer is gone, and not just that the overlay is hidden.
  EXPECT_EQ(engine->scheduler().pendingCount(hud), 0);
}

TEST_F(Hud, ResultsAndHidingDoNothingBeforeTheOverlayWasShown) {
  size_t roots = scene().rootCount();
  hud->HideHud();
  hud->HideHudWithSuccess("Done");
  hud->HideHudWithFail("Oops");
  EXPECT_EQ(hud->Hud, nullptr);
  // An unchanged root count shows that none of the three calls created the overlay.
  EXPECT_EQ(scene().rootCount(), roots);
  EXPECT_EQ(engine->scheduler().pendingCount(hud), 0);
}

TEST_F(Hud, ASceneLoadTakesTheOverlayAwayAndPendingTimersFindNothing) {
  hud->Showhud("Working");
  reload();
  // Both fields read as null once the scene that held the overlay is replaced, so a timer firing
  // later can test them.
  EXPECT_EQ(hud->Hud, nullptr);
  EXPECT_EQ(hud->Hudicons, nullptr);
  runUntil(now() + 12.0);  // the watchdog still runs, on an overlay that is gone
  EXPECT_EQ(hud->Hud, nullptr);
  // The component itself outlives the reload and brings up a new overlay on the next call.
  hud->Showhud("Again");
  EXPECT_TRUE(shown());
  EXPECT_EQ(icon(), "Loading");
}

}  // namespace
