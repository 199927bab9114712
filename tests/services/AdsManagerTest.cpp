// The ads manager against the scripted advertising service: initialisation, rewarded videos and
// their events, every log text for success and failure, and the menus' start-up step, including
// a failed initialisation retried at the next scene start and a manager that Instance no longer
// gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "services/AdsManager.h"
#include "services/MenuAdsStartup.h"
#include "services/ScriptedAdvertising.h"

namespace {

using services::AdPlatform;
using services::AdsManager;
using services::RewardedShowResult;
using services::ScriptedAdvertising;
using Kind = ScriptedAdvertising::Kind;
using Lines = std::vector<std::string>;

// Does what the menus' start-up step 8 does.
class MenuStart : public engine::Component {
  ENGINE_COMPONENT_INLINE(MenuStart)
 public:
  // The step runs from start(), so every load or reload of a scene holding this component asks for
  // initialisation again. The retry tests rely on that.
  void start() override { services::initAdsFromMenus(scene()); }
};

// The scripted platform queues each request and answers only when a test calls succeed, fail or
// close, so a test decides when and in which order callbacks arrive. It is a member, so each test
// begins with an empty history.
struct Ads : services_test::ServicesFixture {
  ScriptedAdvertising platform;
  AdsManager* ads = nullptr;
  std::unique_ptr<engine::CaptureLog> log;

  void SetUp() override {
    ServicesFixture::SetUp();
    engine::ComponentRegistry::global().add<MenuStart>();
    // Installed before any manager is asked for, so the first request a test makes already goes to
    // the script.
    services::ServicePlatform::useAdvertising(&platform);
    log = std::make_unique<engine::CaptureLog>();
  }
  void TearDown() override {
    // The capture is dropped first, while the base fixture is still standing.
    log.reset();
    ServicesFixture::TearDown();
  }
  // Gets the manager on first use and keeps the pointer. The result is dereferenced unchecked, so
  // this suits tests where Instance gives a manager; those that load a menu scene look at
  // AdsManager::Ins instead.
  AdsManager& manager() {
    if (!ads) ads = AdsManager::Instance(scene());
    return *ads;
  }
  const Lines& lines() const { return log->lines(); }
  // The component array is spliced into the scene text as it stands, and the closing "}]}" ends
  // the node, the node list and the scene.
  void loadMenuScene(bool withManager) {
    std::string components = R"([{"type": "MenuStart"}])";
    if (withManager) components = R"([{"type": "AdsManager"}, {"type": "MenuStart"}])";
    loadScene(R"({"nodes": [{"name": "MenuGroup", "components": )" + components + "}]}");
  }
};

TEST_F(Ads, InitialisationAsksTheGoogleMobileAdsClientAndLogsTheOutcome) {
  manager().InitAdmob();
  EXPECT_EQ(platform.clientRequests, std::vector<AdPlatform>{AdPlatform::GoogleMobileAds});
  EXPECT_EQ(AdsManager::client, &platform);
  ASSERT_EQ(platform.count(Kind::Initialize), 1u);
  platform.fail(Kind::Initialize, "Init failed", "No application id configured");
  // The message is joined to the fixed text with no separator, and the title "Init failed" does
  // not appear. A failed load does the reverse: it logs the title and drops the message.
  EXPECT_EQ(lines(), Lines{"Failed to init Advertisement PlatformNo application id configured"});

  log->clear();
  manager().InitAdmob();
  platform.succeed(Kind::Initialize);
  EXPECT_EQ(lines(), Lines{"Advertisement platform Inititlize Successfully"});

  manager().InitAdmob();  // initialised: nothing more is asked
  EXPECT_EQ(platform.count(Kind::Initialize), 2u);
}

// A request still waiting does not hold back a second one. They are answered out of order here:
// index 1 succeeds first, which leaves the older one at index 0 to fail, and the log follows the
// order of the answers.
TEST_F(Ads, EachPendingInitialisationLogsItsOwnCompletion) {
  manager().InitAdmob();
  manager().InitAdmob();
  EXPECT_EQ(platform.pendingCount(), 2u);
  platform.succeedAt(1);
  platform.failAt(0, "Init failed", " (timeout)");
  EXPECT_EQ(lines(), (Lines{"Advertisement platform Inititlize Successfully",
                            "Failed to init Advertisement Platform (timeout)"}));
}

TEST_F(Ads, LoadRaisesTheLoadedEventBeforeItsLogLine) {
  std::vector<std::string> order;
  // The handle is kept so that this handler alone can be removed later. The second one stays
  // registered, so the empty list after the failed load shows that a failure raises no event, not
  // that nobody was listening.
  int a = AdsManager::OnRewardedAdLoaded.add([&] { order.push_back("first handler"); });
  AdsManager::OnRewardedAdLoaded.add([&] { order.push_back("second handler"); });
  manager().LoadRewardedVideo();
  platform.succeed(Kind::Load);
  for (const auto& l : lines()) order.push_back(l);
  EXPECT_EQ(order, (Lines{"first handler", "second handler", "RewardedAds loaded"}));
  EXPECT_TRUE(AdsManager::IsRewardedVideoReady());

  order.clear();
  log->clear();
  EXPECT_TRUE(AdsManager::OnRewardedAdLoaded.remove(a));
  manager().LoadRewardedVideo();
  platform.fail(Kind::Load, "No fill", "No ad to show for this unit");
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(lines(), Lines{"Failed to load RewardedAds: No fill"});
}

// A show with nothing ready turns into a load request, and the caller has to ask again once the
// load has succeeded.
TEST_F(Ads, ShowWithNothingReadyLoadsAndTheNextCallShows) {
  manager().ShowRewardedVideo();
  EXPECT_EQ(platform.history, std::vector<Kind>{Kind::Load});
  platform.succeed(Kind::Load);
  manager().ShowRewardedVideo();
  EXPECT_EQ(platform.history, (std::vector<Kind>{Kind::Load, Kind::Show}));
}

// How the video ended, and how many completion events that must raise.
struct CloseCase {
  RewardedShowResult result;
  int rewards;
};

class ShowClosing : public Ads, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ShowClosing, OnlyAVideoWatchedToTheEndRewardsAndTheNextIsLoaded) {
  int rewards = 0;
  AdsManager::OnCompleteRewardedAd.add([&] { ++rewards; });
  // Marking a video ready by hand skips the load, so the history starts with Show and the Load
  // after it can only come from the closing.
  platform.ready = true;
  manager().ShowRewardedVideo();
  log->clear();
  platform.close(GetParam().result);
  EXPECT_EQ(rewards, GetParam().rewards);
  EXPECT_EQ(lines(), Lines{"RewardedAds Finished"});
  // The next load is asked for whatever the result, even after a failed show.
  EXPECT_EQ(platform.history, (std::vector<Kind>{Kind::Show, Kind::Load}));
}

INSTANTIATE_TEST_SUITE_P(Results, ShowClosing,
                         ::testing::Values(CloseCase{RewardedShowResult::Finished, 1},
                                           CloseCase{RewardedShowResult::Skipped, 0},
                                           CloseCase{RewardedShowResult::Failed, 0}));

// Unlike LoadRewardedVideo, this path logs nothing when the load fails; it also shows nothing and
// does not ask for a second load.
TEST_F(Ads, LoadAndShowIsSilentWhenTheLoadFails) {
  int rewards = 0;
  AdsManager::OnCompleteRewardedAd.add([&] { ++rewards; });
  manager().LoadandShowRewardedVideoAds();
  platform.fail(Kind::Load, "No fill", "No ad to show");
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(platform.history, std::vector<Kind>{Kind::Load});
  EXPECT_EQ(rewards, 0);
}

TEST_F(Ads, LoadAndShowShowsOnceLoadedAndLoadsNothingAfter) {
  int rewards = 0;
  int loadedEvents = 0;
  AdsManager::OnCompleteRewardedAd.add([&] { ++rewards; });
  AdsManager::OnRewardedAdLoaded.add([&] { ++loadedEvents; });
  manager().LoadandShowRewardedVideoAds();
  platform.succeed(Kind::Load);
  EXPECT_EQ(platform.history, (std::vector<Kind>{Kind::Load, Kind::Show}));
  platform.close(RewardedShowResult::Finished);
  EXPECT_EQ(rewards, 1);
  // This path keeps its load to itself: neither the loaded event nor the "RewardedAds loaded" line
  // appears. Nor does closing ask for another load, as it does after ShowRewardedVideo, so the
  // history stays at two entries.
  EXPECT_EQ(loadedEvents, 0);
  EXPECT_EQ(lines(), Lines{"RewardedAds Finished"});
  EXPECT_EQ(platform.history.size(), 2u);
}

// The scene holds only the start-up step, so the manager found here was made by that step, on a
// node of its own.
TEST_F(Ads, MenusStartUpCreatesTheManagerAndInitialises) {
  loadMenuScene(false);
  frames(1);
  ASSERT_NE(AdsManager::Ins, nullptr);
  EXPECT_EQ(AdsManager::Ins->node().name(), "AdsManager");
  EXPECT_EQ(platform.count(Kind::Initialize), 1u);
}

TEST_F(Ads, AFailedInitialisationIsRetriedAtTheNextSceneStart) {
  loadMenuScene(false);
  frames(1);
  platform.fail(Kind::Initialize, "Init failed", " (offline)");
  EXPECT_EQ(lines(), Lines{"Failed to init Advertisement Platform (offline)"});

  // The reload brings a fresh MenuStart whose start() asks again. The third start adds no request,
  // so the initialised state outlives the scene that reached it.
  reload();
  frames(1);
  EXPECT_EQ(platform.count(Kind::Initialize), 2u);
  platform.succeed(Kind::Initialize);

  reload();
  frames(1);
  EXPECT_EQ(platform.count(Kind::Initialize), 2u);  // initialised: later starts ask nothing
}

TEST_F(Ads, MenusStartUpSkipsInitialisationWhenInstanceGivesNothing) {
  loadMenuScene(true);  // the scene holds a manager, so a reload brings a second copy
  frames(1);
  reload();
  frames(1);  // the second copy removes itself; from now on Instance gives nothing
  // Counted after the second start, so the comparison covers the third start alone; the log is
  // cleared for the same reason.
  size_t before = platform.count(Kind::Initialize);
  log->clear();

  reload();
  frames(1);
  EXPECT_EQ(platform.count(Kind::Initialize), before);
  EXPECT_TRUE(log->contains("AdsManager unavailable"));
  EXPECT_NE(AdsManager::Ins, nullptr);  // the first manager still lives
}

}  // namespace
