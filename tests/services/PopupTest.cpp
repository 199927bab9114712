// The custom and exit popups copied from the real templates: which buttons show, what a click
// does and in which order, handlers replaced by the next show, copies made again after a scene
// load, and a missing template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"
#include "services/ConformationPopup.h"
#include "services/Nox_Popup.h"

namespace {

using services::ConformationPopup;
using services::Nox_Popup;
using services::PopupButtons;

// Drives Nox_Popup through its show and hide calls and reads the outcome from the copied nodes.
// SetUp takes the singleton from the test's scene, view() reaches the ConformationPopup on a copy,
// and note() builds handlers that append a label to calls, so a test can compare which handlers
// ran and in what order. The copies are reached through custompopup and exitpopup, which a scene
// load sets to null, so they are read after a show or hide. The last test builds its own engine
// over a folder without templates.
struct Popups : services_test::ServicesFixture {
  Nox_Popup* popups = nullptr;
  std::vector<std::string> calls;

  // The base SetUp has to run first, because scene() reads the engine it creates.
  void SetUp() override {
    ServicesFixture::SetUp();
    popups = Nox_Popup::Instance(scene());
  }
  // The component is dereferenced unchecked, so popup must be non-null and carry a
  // ConformationPopup.
  ConformationPopup& view(engine::SceneNode* popup) {
    return *popup->getComponent<ConformationPopup>();
  }
  // The label is copied into the handler, but calls is reached through this, so a handler must not
  // run after the fixture is gone.
  std::function<void()> note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
};

TEST_F(Popups, CustomPopupShowsTheButtonsAskedForEachTime) {
  popups->ShowCustompopup("Sure?", PopupButtons::OK, note("ok"), note("cancel"));
  engine::SceneNode* popup = popups->custompopup;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->name(), "CustomPopup");
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(view(popup).txt_message->text(), "Sure?");
  EXPECT_TRUE(view(popup).ButtonOK->activeSelf());
  EXPECT_FALSE(view(popup).ButtonCancel->activeSelf());

  // The popup is still up from the first show. The same node has to be refilled, and the OK button
  // that was on must be turned off again.
  popups->ShowCustompopup("Really?", PopupButtons::CANCEL, note("ok"), note("cancel"));
  EXPECT_EQ(popups->custompopup, popup);
  EXPECT_EQ(view(popup).txt_message->text(), "Really?");
  EXPECT_FALSE(view(popup).ButtonOK->activeSelf());
  EXPECT_TRUE(view(popup).ButtonCancel->activeSelf());

  popups->ShowCustompopup("Both", PopupButtons::OKCANCEL, note("ok"), note("cancel"));
  EXPECT_TRUE(view(popup).ButtonOK->activeSelf());
  EXPECT_TRUE(view(popup).ButtonCancel->activeSelf());

  // A value outside the three leaves the buttons as they are.
  popups->ShowCustompopup("Odd", static_cast<PopupButtons>(7), note("ok"), note("cancel"));
  // The OKCANCEL show just before left both buttons on, so unchanged here means both are still on.
  EXPECT_TRUE(view(popup).ButtonOK->activeSelf());
  EXPECT_TRUE(view(popup).ButtonCancel->activeSelf());
}

TEST_F(Popups, OkLeavesTheCustomPopupUpCancelClosesItAfterItsCallback) {
  bool upDuringCancel = false;
  // The handler reads the popup's state while it runs. The calls list alone could not tell a
  // callback that runs before the close from one that runs after it.
  popups->ShowCustompopup("Sure?", PopupButtons::OKCANCEL, note("ok"), [&] {
    calls.push_back("cancel");
    upDuringCancel = popups->custompopup->activeSelf();
  });
  engine::SceneNode* popup = popups->custompopup;

  // OK must leave the popup up, which is also what lets Cancel be clicked next on the same copy.
  view(popup).btn_OK->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(popup->activeSelf());

  view(popup).Btn_Cancel->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"ok", "cancel"}));
  EXPECT_TRUE(upDuringCancel);
  EXPECT_FALSE(popup->activeSelf());
}

TEST_F(Popups, AShowReplacesTheHandlersOfTheLastOne) {
  popups->ShowCustompopup("One", PopupButtons::OKCANCEL, note("ok 1"), note("cancel 1"));
  popups->ShowCustompopup("Two", PopupButtons::OKCANCEL, note("ok 2"), note("cancel 2"));
  ConformationPopup& v = view(popups->custompopup);
  // Two shows that only added handlers would give a count of 2 here, and "ok 1" would appear in
  // calls as well.
  EXPECT_EQ(v.btn_OK->clickHandlerCount(), 1u);
  v.btn_OK->click();
  v.Btn_Cancel->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"ok 2", "cancel 2"}));
}

TEST_F(Popups, HideBeforeAnyShowMakesThePopupHidden) {
  // With no show before it, the hide call has to make the copy itself and then leave it inactive.
  popups->HideCustompopup();
  ASSERT_NE(popups->custompopup, nullptr);
  EXPECT_FALSE(popups->custompopup->activeSelf());
  popups->HideExitpopup();
  ASSERT_NE(popups->exitpopup, nullptr);
  EXPECT_FALSE(popups->exitpopup->activeSelf());
}

TEST_F(Popups, ExitPopupOkClosesRunsTheCallbackThenQuits) {
  // Both flags start at the value the test rejects, so it also fails if the handler never runs.
  bool upDuringOk = true;
  bool quitDuringOk = true;
  popups->ShowExitpopup(
      "Leave?",
      [&] {
        upDuringOk = popups->exitpopup->activeSelf();
        quitDuringOk = engine::Application::quitRequested();
        calls.push_back("ok");
      },
      note("cancel"), note("rate"));
  engine::SceneNode* popup = popups->exitpopup;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->name(), "ExitPopup");
  EXPECT_EQ(view(popup).txt_message->text(), "Leave?");
  // Showing the popup must not ask for a quit by itself. The request is process-wide state, which
  // the fixture clears before each test.
  EXPECT_FALSE(engine::Application::quitRequested());

  view(popup).btn_OK->click();
  EXPECT_EQ(calls, (std::vector<std::string>{"ok"}));
  EXPECT_FALSE(upDuringOk);
  EXPECT_FALSE(quitDuringOk);
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(Popups, ExitPopupCancelAndRateRunTheirCallbackThenClose) {
  // Both buttons go through the same steps. The second pass shows the popup again after the first
  // pass closed it, so calls is emptied at the start of each.
  for (const char* button : {"cancel", "rate"}) {
    calls.clear();
    bool upDuringCallback = false;
    auto during = [&, button] {
      calls.push_back(button);
      upDuringCallback = popups->exitpopup->activeSelf();
    };
    bool isCancel = std::string(button) == "cancel";
    // The observing handler goes to the button under test and the other one gets a plain note. In
    // the "rate" pass, Cancel gets note("cancel") and Rate gets during, so a mixed-up argument
    // order shows in calls.
    popups->ShowExitpopup("Leave?", note("ok"), isCancel ? during : note("cancel"),
                          isCancel ? note("rate") : during);
    ConformationPopup& v = view(popups->exitpopup);
    (isCancel ? v.Btn_Cancel : v.Btn_Rate)->click();
    EXPECT_EQ(calls, (std::vector<std::string>{button}));
    EXPECT_TRUE(upDuringCallback) << button;
    EXPECT_FALSE(popups->exitpopup->activeSelf()) << button;
    EXPECT_FALSE(engine::Application::quitRequested()) << button;
  }
}

TEST_F(Popups, ExitPopupLeavesItsButtonNodesAsTheyAre) {
  popups->ShowExitpopup("Leave?", note("ok"), note("cancel"), note("rate"));
  ConformationPopup& v = view(popups->exitpopup);
  // Turned off by hand: if the exit popup set its buttons on each show, as the custom popup does,
  // the next show would turn Rate on again.
  v.ButtonRate->setActive(false);
  popups->ShowExitpopup("Leave now?", note("ok"), note("cancel"), note("rate"));
  EXPECT_FALSE(v.ButtonRate->activeSelf());
  EXPECT_TRUE(v.ButtonOK->activeSelf());
}

TEST_F(Popups, ACallbackLeftOutMakesAButtonThatOnlyCloses) {
  // With nullptr there is nothing to call, so each click has to pass over the callback. Cancel
  // must still close the popup.
  popups->ShowCustompopup("Sure?", PopupButtons::OKCANCEL, nullptr, nullptr);
  ConformationPopup& v = view(popups->custompopup);
  v.btn_OK->click();
  v.Btn_Cancel->click();
  EXPECT_FALSE(popups->custompopup->activeSelf());
}

TEST_F(Popups, ASceneLoadTakesTheCopiesAwayAndTheNextShowMakesThemAgain) {
  // A scene from a file is loaded first, so that reload() has one to load again.
  loadScene(R"({"nodes": [{"name": "Level"}]})");
  frames(1);
  popups->ShowCustompopup("Before", PopupButtons::OK, note("ok"), note("cancel"));
  popups->ShowExitpopup("Before", note("ok"), note("cancel"), note("rate"));
  reload();
  // The singleton outlives the load while its copies do not, so its two pointers must be null
  // rather than point at destroyed nodes.
  EXPECT_EQ(Nox_Popup::Instance(scene()), popups);
  EXPECT_EQ(popups->custompopup, nullptr);
  EXPECT_EQ(popups->exitpopup, nullptr);
  EXPECT_EQ(scene().find("CustomPopup"), nullptr);

  popups->ShowCustompopup("After", PopupButtons::OK, note("ok"), note("cancel"));
  ASSERT_NE(popups->custompopup, nullptr);
  EXPECT_EQ(scene().find("CustomPopup"), popups->custompopup);
  EXPECT_EQ(view(popups->custompopup).txt_message->text(), "After");
}

// The dim cover behind a popup's panel is the whole screen on every shape of screen, not a
// phone-shaped column in the middle of a landscape window, and the panel stays in its middle.
TEST_F(Popups, TheCoverDimsTheWholeScreenAndThePanelStaysInItsMiddle) {
  popups->ShowCustompopup("Sure?", PopupButtons::OK, note("ok"), note("cancel"));
  popups->ShowExitpopup("Leave?", note("ok"), note("cancel"), note("rate"));
  // The HUD template is copied directly, without Nox_HUD, since only its layout is measured here.
  const engine::Template* hud = scene().loadTemplate("NoxHUD/Nox_HUD");
  ASSERT_NE(hud, nullptr);
  engine::SceneNode* covers[] = {popups->custompopup, popups->exitpopup,
                                 &scene().instantiate(*hud)};
  // Each size is tried in both orientations, because a cover that keeps its own proportions could
  // fill one and miss the other.
  for (const auto& [w, h] :
       {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{2340, 1080}}) {
    for (engine::SceneNode* cover : covers) {
      SCOPED_TRACE(cover->name() + " at " + std::to_string(w) + "x" + std::to_string(h));
      const auto* image = cover->getComponent<engine::ScreenImage>();
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(image->modal());
      const engine::ScreenRect r = image->screenRect(w, h);
      EXPECT_NEAR(r.min.x, 0, 1e-3);
      EXPECT_NEAR(r.min.y, 0, 1e-3);
      EXPECT_NEAR(r.size.x, w, 1e-3);
      EXPECT_NEAR(r.size.y, h, 1e-3);
      // The panel has to be the cover's first child and carry a ScreenImage.
      const engine::ScreenRect panel =
          cover->childAt(0)->getComponent<engine::ScreenImage>()->screenRect(w, h);
      // Compares centres: on a 1280 wide screen a panel 400 wide would have to start at 440, since
      // 440 + 200 = 640.
      EXPECT_NEAR(panel.min.x + panel.size.x * 0.5f, w * 0.5f, 1e-3);
      EXPECT_NEAR(panel.min.y + panel.size.y * 0.5f, h * 0.5f, 1e-3);
      // A panel larger than the screen could still be centred, so its edges are checked too.
      EXPECT_TRUE(panel.min.x >= 0 && panel.max().x <= w && panel.min.y >= 0 && panel.max().y <= h);
    }
  }
}

TEST(PopupTemplates, AMissingTemplateShowsNothingAndSaysWhy) {
  app::registerGameComponents();
  services_test::resetServices();
  testing_support::TempDir empty;
  // The templates folder is never created inside the empty temporary folder, so no template can be
  // loaded from it.
  engine::Engine engine(std::make_unique<engine::ContentLibrary>(empty.path() / "templates"));
  engine::CaptureLog log;
  Nox_Popup* popups = Nox_Popup::Instance(engine.scene());
  // Counted after Instance, because making the singleton can add a top node of its own.
  size_t roots = engine.scene().rootCount();
  popups->ShowCustompopup(
      "Sure?", PopupButtons::OK, [] {}, [] {});
  popups->ShowExitpopup(
      "Leave?", [] {}, [] {}, [] {});
  EXPECT_EQ(popups->custompopup, nullptr);
  EXPECT_EQ(popups->exitpopup, nullptr);
  EXPECT_EQ(engine.scene().rootCount(), roots);
  EXPECT_TRUE(log.contains("NoxHUD/CustomPopup"));
  EXPECT_TRUE(log.contains("NoxHUD/ExitPopup"));
}

}  // namespace
