// The local advertising platform: one client per platform for the process, completions in a
// later frame, the rewarded overlay's five-second countdown on game time (closed early:
// skipped; run out: finished), the configured failures, and the whole path from the menus'
// start-up to a reward through real engine frames.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "services/AdsManager.h"
#include "services/LocalAdvertisingService.h"
#include "services/MenuAdsStartup.h"
#include "services/ServiceFrames.h"

namespace {

using services::AdPlatform;
using services::AdResult;
using services::AdsManager;
using services::LocalAdvertisingService;
using services::RewardedShowResult;
using services::ServiceConfig;
using services::ServiceFrames;

// Calls made between two frame() calls were made during the frame the second one ends.
struct LocalAds : ::testing::Test {
  ServiceFrames frames;
  double time = 0;
  // The service is given the running total of seconds, not the length of the step.
  void frame(double seconds = 1.0 / 60.0) {
    time += seconds;
    frames.frame(time);
  }
};

TEST_F(LocalAds, OneClientPerPlatformForTheLifeOfTheService) {
  LocalAdvertisingService service(frames, ServiceConfig{});
  // Compared by address: the initialised state and the loaded ads belong to the client, so a
  // second object would have lost them.
  EXPECT_EQ(&service.client(AdPlatform::GoogleMobileAds),
            &service.client(AdPlatform::GoogleMobileAds));
}

TEST_F(LocalAds, InitialisationCompletesInALaterFrameAndStays) {
  LocalAdvertisingService service(frames, ServiceConfig{});
  auto& client = service.client(AdPlatform::GoogleMobileAds);
  std::optional<AdResult> result;
  client.initialize([&](const AdResult& r) { result = r; });
  // This first call ends the frame in which initialize was called, so nothing may have happened
  // yet; the second is the earliest that can deliver.
  frame();
  EXPECT_FALSE(result);
  EXPECT_FALSE(client.isInitialized());
  frame();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success);
  EXPECT_TRUE(client.isInitialized());
}

TEST_F(LocalAds, ACompletionPostedDuringAFrameWaitsForTheNext) {
  std::vector<int> ran;
  frames.post([&] {
    ran.push_back(1);
    // Posted from inside a completion, so it must not join the batch now running: 1 comes out of
    // the second frame call and 2 out of the third.
    frames.post([&] { ran.push_back(2); });
  });
  frame();
  EXPECT_TRUE(ran.empty());
  frame();
  EXPECT_EQ(ran, std::vector<int>{1});
  frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(LocalAds, ConfiguredFailuresCarryTheirMessages) {
  ServiceConfig config;
  config.adsInitFails = true;
  config.adsInitFailMessage = "Bad application id";
  config.adsNoFill = true;
  config.adsNoFillMessage = "No fill";
  LocalAdvertisingService service(frames, config);
  auto& client = service.client(AdPlatform::GoogleMobileAds);
  std::optional<AdResult> init, load;
  client.initialize([&](const AdResult& r) { init = r; });
  // Loading is asked for although initialisation is set to fail, and it reports its own reason, so
  // the two failures are configured apart.
  client.rewardedAds().load([&](const AdResult& r) { load = r; });
  frame();
  frame();
  ASSERT_TRUE(init && load);
  EXPECT_FALSE(init->success);
  EXPECT_EQ(init->fullMessage, "Bad application id");
  EXPECT_FALSE(client.isInitialized());
  EXPECT_FALSE(load->success);
  EXPECT_EQ(load->shortMessage, "No fill");
  EXPECT_FALSE(client.rewardedAds().isReady());
}

struct OverlayCase {
  double closeAfter;  // seconds of game time; < 0: never closed by hand
  RewardedShowResult expected;
};

class Overlay : public LocalAds, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(Overlay, ClosedEarlyIsSkippedAndRunOutIsFinished) {
  LocalAdvertisingService service(frames, ServiceConfig{});
  auto& unit = service.client(AdPlatform::GoogleMobileAds).rewardedAds();
  unit.load([](const AdResult&) {});
  frame();
  frame();
  ASSERT_TRUE(unit.isReady());
  std::vector<RewardedShowResult> results;
  unit.show([&](RewardedShowResult r) { results.push_back(r); });
  // Showing uses up the loaded ad, so another load is needed before the next show.
  EXPECT_FALSE(unit.isReady());
  ASSERT_NE(unit.overlay(), nullptr);
  EXPECT_DOUBLE_EQ(unit.overlay()->secondsLeft(), 5.0);

  // The countdown begins at the overlay's first frame, one step after show, so start is that
  // frame's time. With closeAfter at 4.9 the overlay is closed about 0.1 s before it would run
  // out.
  double start = time + 1.0 / 60.0;
  // 1e9 lies far beyond the loop's end, so in that case the overlay is not closed by hand.
  double closeAt = GetParam().closeAfter < 0 ? 1e9 : start + GetParam().closeAfter;
  // The ten-second bound ends the test with a failure instead of a hang when no result comes.
  while (results.empty() && time < start + 10) {
    frame();
    if (unit.overlay() && time >= closeAt) unit.overlay()->close();
  }
  EXPECT_EQ(results, std::vector<RewardedShowResult>{GetParam().expected});
  EXPECT_EQ(unit.overlay(), nullptr);
  frame();
  EXPECT_EQ(results.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Closing, Overlay,
                         ::testing::Values(OverlayCase{0.0, RewardedShowResult::Skipped},
                                           OverlayCase{4.9, RewardedShowResult::Skipped},
                                           OverlayCase{-1, RewardedShowResult::Finished}));

TEST_F(LocalAds, TheCountdownFollowsGameTime) {
  LocalAdvertisingService service(frames, ServiceConfig{});
  auto& unit = service.client(AdPlatform::GoogleMobileAds).rewardedAds();
  unit.load([](const AdResult&) {});
  frame();
  frame();
  unit.show([](RewardedShowResult) {});
  frame(0.5);  // the overlay's first frame
  frame(2.0);
  ASSERT_NE(unit.overlay(), nullptr);
  // The 0.5 s frame only starts the countdown and takes nothing off: 5.0 - 2.0 = 3.0, where
  // counting it would give 2.5.
  EXPECT_DOUBLE_EQ(unit.overlay()->secondsLeft(), 3.0);
}

TEST_F(LocalAds, ShowingWithNothingLoadedFailsInALaterFrame) {
  LocalAdvertisingService service(frames, ServiceConfig{});
  auto& unit = service.client(AdPlatform::GoogleMobileAds).rewardedAds();
  std::optional<RewardedShowResult> result;
  unit.show([&](RewardedShowResult r) { result = r; });
  EXPECT_EQ(unit.overlay(), nullptr);
  frame();
  // Even a failure that is known at once waits for a later frame, so the caller gets no answer
  // inside show.
  EXPECT_FALSE(result);
  frame();
  EXPECT_EQ(result, RewardedShowResult::Failed);
}

// The whole path through the engine with the local platform, as the desktop game runs it.
class MenuStartLocal : public engine::Component {
  ENGINE_COMPONENT_INLINE(MenuStartLocal)
 public:
  void start() override { services::initAdsFromMenus(scene()); }
};

using LocalAdsInTheEngine = services_test::ServicesFixture;

TEST_F(LocalAdsInTheEngine, InitialiseLoadWatchAndReward) {
  // Must precede loadScene, which creates components by the type name in the JSON.
  engine::ComponentRegistry::global().add<MenuStartLocal>();
  engine::CaptureLog log;
  loadScene(R"({"nodes": [{"name": "MenuGroup", "components": [{"type": "MenuStartLocal"}]}]})");
  // This frame runs start, which asks for the initialisation; the completion line can appear in
  // the next one at the earliest.
  frames(1);
  EXPECT_FALSE(log.contains("Advertisement platform Inititlize Successfully"));
  frames(1);
  EXPECT_TRUE(log.contains("Advertisement platform Inititlize Successfully"));

  int rewards = 0;
  AdsManager::OnCompleteRewardedAd.add([&] { ++rewards; });
  AdsManager* ads = AdsManager::Instance(scene());
  ads->ShowRewardedVideo();  // nothing ready: loads
  frames(2);
  EXPECT_TRUE(log.contains("RewardedAds loaded"));
  ads->ShowRewardedVideo();
  auto* overlay = services::ServicePlatform::localAdvertising()
                      ->client(AdPlatform::GoogleMobileAds)
                      .rewardedAds()
                      .overlay();
  ASSERT_NE(overlay, nullptr);
  // Slightly more than the five-second countdown, leaving room for the overlay's first frame.
  runUntil(now() + 5.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(log.contains("RewardedAds Finished"));
}

TEST_F(LocalAdsInTheEngine, ASkippedVideoRaisesNoReward) {
  int rewards = 0;
  AdsManager::OnCompleteRewardedAd.add([&] { ++rewards; });
  AdsManager* ads = AdsManager::Instance(scene());
  // One call does both steps: the load completes in a later frame and the overlay opens from
  // there.
  ads->LoadandShowRewardedVideoAds();
  frames(2);
  auto& unit = services::ServicePlatform::localAdvertising()
                   ->client(AdPlatform::GoogleMobileAds)
                   .rewardedAds();
  ASSERT_NE(unit.overlay(), nullptr);
  frames(60);
  // Capturing starts only now, so the comparison below sees just the lines the closing writes.
  engine::CaptureLog log;
  unit.overlay()->close();
  EXPECT_EQ(rewards, 0);
  // A skipped video writes the same line as a finished one; the difference shows in the reward
  // count.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"RewardedAds Finished"});
}

}  // namespace
