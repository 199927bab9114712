// The more-apps catalogue end to end: the real popup and card templates in a scene, the web
// loader against a local catalogue server (answers held back to choose the order icons
// arrive in), the settings store and cache in a temporary folder, and the cache's clock
// injected so that icon ages need no waiting.
#include "services/MoreApps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/registerComponents.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WebCache.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"
#include "engine/ui/ScrollView.h"
#include "engine/web/LocalHttpServer.h"
#include "services/AppCard.h"
#include "services/AppCardPool.h"
#include "services/MoreAppsConfig.h"
#include "support/EngineFixture.h"

namespace services {
namespace {

using testing_web::LocalHttpServer;
using testing_web::reply;
using testing_web::solidPng;

// Runs MoreApps against a local HTTP server, from the catalogue request to the filled cards.
// start() loads a scene whose component posts its app id to the list path; the answer becomes
// FreshData, the icons are fetched, and index counts them until the batch is complete, when
// isMoreAppReady turns true and the cards are listed. runUntil() moves this along by waiting for
// loader results and running frames. openLoader() stands for a restart of the game and keeps the
// cache file and settings. The later tests take AppCardPool and AppCard on their own.
const char* const kListPath = "/moreapps/appList/list";

// The scene content: the popup template with the component and its MoreappID.
std::string sceneJson(int moreappId) {
  // The paths name nodes of the MoreAppsPanel template, so renaming a node there means changing it
  // here too.
  return R"({"nodes": [{"name": "MoreApps", "template": "MoreApps/MoreAppsPanel",
    "components": [{"type": "MoreApps", "MoreappID": )" +
         std::to_string(moreappId) + R"(, "BtnMoreApps": "BtnMoreApps",
      "scrollParent": "MorePopup/ScrollMoreApps/Content", "morepopup": "MorePopup",
      "scrollmoreapps": "MorePopup/ScrollMoreApps"}]}]})";
}

std::string record(const std::string& name, const std::string& icon,
                   const std::string& url = "https://store.example/app") {
  // The arguments are pasted in unescaped, so they must already be valid inside a JSON string. The
  // numeric "extra" is a member the reader has to ignore.
  return R"({"id": "1", "appName": ")" + name + R"(", "appInfo": ")" + name +
         R"( info", "appUrl": ")" + url + R"(", "appIcon": ")" + icon +
         R"(", "appBanner": "", "createdDate": "2020-01-01", "extra": 5})";
}

class MoreAppsTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  LocalHttpServer server;
  // The cache's time in seconds. Adding 3600 makes every stored answer an hour older.
  int64_t clockNow = 1'700'000'000;
  std::unique_ptr<engine::WebLoader> loader;
  std::unique_ptr<engine::Engine> eng;
  int moreappId = 7;
  // Read when openLoader() builds the loader, so a test that changes it must call openLoader()
  // again. The default is 65536 bytes.
  int64_t maxResponseBytes = 64 * 1024;

  void SetUp() override {
    app::registerGameComponents();
    // Set before the store is reset, so that the next use of the store opens it in this test's
    // folder.
    engine::DataPaths::setDataDir(dir.path());
    engine::SettingsStore::resetGlobal();
    MoreAppsConfig::setCatalogueUrlOverride(server.url("/"));
    openLoader();
  }
  void TearDown() override {
    // The scene goes first because its components use the loader. The global pointer is then
    // cleared before the loader it points to is destroyed.
    eng.reset();
    engine::WebLoader::setGlobal(nullptr);
    loader.reset();
    MoreAppsConfig::setCatalogueUrlOverride(std::nullopt);
    engine::SettingsStore::resetGlobal();
    engine::DataPaths::reset();
    engine::Application::resetLinkLauncher();
  }

  // A new "run" of the game: a fresh loader on the same cache file.
  void openLoader() {
    // The old engine and loader must be gone before a new loader opens the same cache file.
    eng.reset();
    engine::WebLoader::setGlobal(nullptr);
    loader.reset();
    engine::WebLoaderSettings s;
    s.connectTimeoutMs = 1000;
    // Short enough for a stalled answer to fail well within the three seconds runUntil() allows.
    s.totalTimeoutMs = 400;
    s.maxResponseBytes = maxResponseBytes;
    // The clock lambda reads the member each time it is called, so a test can move time without
    // opening a new loader.
    loader = std::make_unique<engine::WebLoader>(dir.path() / "web-cache.db", s,
                                                 [this] { return clockNow; });
    engine::WebLoader::setGlobal(loader.get());
  }

  // Starts the game's scene (the component fetches at creation).
  MoreApps& start() {
    eng = std::make_unique<engine::Engine>(
        std::make_unique<engine::ContentLibrary>(engine::defaultAssetsDir() / "templates"));
    eng->loadScene(dir.write("scene.json", sceneJson(moreappId)));
    MoreApps* apps = MoreApps::Instance;
    EXPECT_NE(apps, nullptr);
    return *apps;
  }

  // Replaces the answer for later requests, so the first catalogue has to be set before start().
  // No records gives {"output": []}.
  void serveCatalogue(const std::vector<std::string>& records) {
    std::string body = R"({"output": [)";
    for (size_t i = 0; i < records.size(); ++i) body += (i ? "," : "") + records[i];
    body += "]}";
    server.on(kListPath, reply(200, "application/json", body));
  }

  // Runs frames until the condition holds or three seconds pass.
  bool runUntil(const std::function<bool()>& done) {
    // Real time, unrelated to clockNow, which stands still unless a test moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Sleeps up to 20 ms for a result instead of spinning. The frame that follows lets the scene
      // act on it.
      loader->waitForResult(std::chrono::milliseconds(20));
      eng->runFrame(1.0 / 60);
    }
    return true;
  }
  bool settle() {
    // Also true at once when nothing is pending, so it is of use only after a request has been
    // sent.
    return runUntil([this] { return loader->pendingCount() == 0; });
  }

  AppCardPool& pool() { return *MoreApps::Instance->scrollParent->getComponent<AppCardPool>(); }
  // The cards in the list as the player sees them: active children of the content node.
  std::vector<AppCard*> shownCards() {
    // Keeps the order of the child nodes, which the tests compare with the catalogue's order.
    // Inactive children are left out.
    std::vector<AppCard*> out;
    engine::SceneNode* content = MoreApps::Instance->scrollParent;
    for (size_t i = 0; i < content->childCount(); ++i)
      if (content->childAt(i)->activeSelf())
        out.push_back(content->childAt(i)->getComponent<AppCard>());
    return out;
  }
  static uint8_t iconRed(const AppCard& card) {
    auto& picture = card.Img_icon->picture();
    // The red value of the first pixel marks an icon. A card without a picture gives 0, so icons
    // checked this way need a red value above 0.
    return picture ? picture->pixels[0] : 0;
  }
  bool buttonShown() { return MoreApps::Instance->BtnMoreApps->activeSelf(); }
};

TEST_F(MoreAppsTest, SendsTheAppIdAsAFormToTheCataloguePath) {
  moreappId = 12345;
  serveCatalogue({});
  start();
  // Waits on the server and not on the loader, since the test looks only at what was sent.
  ASSERT_TRUE(server.waitForRequests(kListPath, 1));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, kListPath);
  EXPECT_EQ(requests[0].body, "app_id=12345");
}

TEST_F(MoreAppsTest, IconsArrivingThirdFirstSecondEachReachTheirOwnCardAndTheListFillsOnce) {
  serveCatalogue({record("One", server.url("/1.png")), record("Two", server.url("/2.png")),
                  record("Three", server.url("/3.png"))});
  // Icon i gets red i * 10, so 10, 20 and 30 tell which icon ended up on which card.
  for (int i = 1; i <= 3; ++i) {
    server.on("/" + std::to_string(i) + ".png",
              reply(200, "image/png", solidPng(2, 2, static_cast<uint8_t>(i * 10), 0, 0)));
    server.hold("/" + std::to_string(i) + ".png");
  }
  engine::CaptureLog log;
  MoreApps& apps = start();
  EXPECT_FALSE(buttonShown());
  for (const char* icon : {"/3.png", "/1.png", "/2.png"}) {
    // The request must have reached the server before its answer is released, so that the release
    // alone decides the order of arrival.
    ASSERT_TRUE(runUntil([&] { return server.count(icon) == 1; }));
    EXPECT_FALSE(MoreApps::isMoreAppReady);
    EXPECT_TRUE(shownCards().empty()) << "nothing is listed before the last icon";
    const int before = apps.index;
    server.release(icon);
    // One release must move the count by exactly one: index goes 0, 1, 2, 3 as the icons for
    // Three, One and Two come in.
    ASSERT_TRUE(runUntil([&] { return apps.index == before + 1; }));
  }
  EXPECT_TRUE(MoreApps::isMoreAppReady);
  EXPECT_TRUE(buttonShown());
  EXPECT_EQ(apps.index, 3);
  int completions = 0;
  // rfind with position 0 matches only at the start of the line.
  for (const std::string& line : log.lines())
    if (line.rfind("More Apps Synk Completed:", 0) == 0) ++completions;
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.contains("GetMoreApps Initialized..0"));

  auto cards = shownCards();
  ASSERT_EQ(cards.size(), 3u);
  const char* names[] = {"One", "Two", "Three"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cards[i]->txt_appname->text(), names[i]);
    EXPECT_EQ(cards[i]->txt_appsubtitle->text(), std::string(names[i]) + " info");
    EXPECT_EQ(iconRed(*cards[i]), (i + 1) * 10) << "card " << i << " shows its own icon";
  }
  EXPECT_EQ(pool().UsedCards.size(), 3u);

  // The screen's buttons: the popup opens at the top of the list and closes again.
  auto* scroll = apps.scrollmoreapps;
  // Moved away from the top first, so that the 1.0 below can come only from opening the popup.
  scroll->setVerticalPosition(0.2f);
  apps.BtnMoreApps->getComponent<engine::ScreenButton>()->click();
  EXPECT_TRUE(apps.morepopup->activeSelf());
  EXPECT_FLOAT_EQ(scroll->verticalPosition(), 1.0f);
  apps.morepopup->find("BtnClose")->getComponent<engine::ScreenButton>()->click();
  EXPECT_FALSE(apps.morepopup->activeSelf());
}

TEST_F(MoreAppsTest, ASecondFetchListsEveryAppOnceWithTheNewestData) {
  // All the records share one icon address, and each fetch must still complete with a card for
  // every record.
  server.on("/i.png", reply(200, "image/png", solidPng(1, 1, 50, 0, 0)));
  serveCatalogue({record("A", server.url("/i.png")), record("B", server.url("/i.png"))});
  MoreApps& apps = start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  serveCatalogue({record("C", server.url("/i.png"), "https://store.example/c"),
                  record("D", server.url("/i.png"), "https://store.example/d")});
  apps.GetMoreApps();
  // The flag has to drop at once. Otherwise the wait below would pass on the first fetch's result.
  EXPECT_FALSE(MoreApps::isMoreAppReady);
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));

  auto cards = shownCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->txt_appname->text(), "C");
  EXPECT_EQ(cards[1]->txt_appname->text(), "D");
  // Two and not four: the cards of the first fetch have to be given back before the list is filled
  // again.
  EXPECT_EQ(pool().UsedCards.size(), 2u);
  std::vector<std::string> opened;
  engine::Application::setLinkLauncher([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  cards[0]->btn_instal->click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/c"})
      << "a refilled card opens only its new app's page";
}

TEST_F(MoreAppsTest, IconsOfAnEarlierFetchDoNotCountForTheNextOne) {
  for (const char* icon : {"/a1.png", "/a2.png", "/b1.png", "/b2.png", "/b3.png"}) {
    server.on(icon, reply(200, "image/png", solidPng(1, 1, 1, 2, 3)));
    server.hold(icon);
  }
  serveCatalogue({record("A1", server.url("/a1.png")), record("A2", server.url("/a2.png"))});
  MoreApps& apps = start();
  ASSERT_TRUE(runUntil([&] { return server.count("/a2.png") == 1; }));
  server.release("/a1.png");
  // Brings the count to 1 before the second fetch, so that the 0 checked below shows a real
  // restart.
  ASSERT_TRUE(runUntil([&] { return apps.index == 1; }));

  // A new fetch while the first one's second icon is still out.
  serveCatalogue({record("B1", server.url("/b1.png")), record("B2", server.url("/b2.png")),
                  record("B3", server.url("/b3.png"))});
  apps.GetMoreApps();
  // The new batch's last icon has been requested, so the new catalogue has been taken over by now.
  ASSERT_TRUE(runUntil([&] { return server.count("/b3.png") == 1; }));
  EXPECT_EQ(apps.index, 0) << "the count restarts with the new batch";

  // The late icon is released with two of the three new ones. If it were counted, index would
  // reach 3 and the list would show without B3.
  server.release("/a2.png");
  server.release("/b1.png");
  server.release("/b2.png");
  ASSERT_TRUE(runUntil([&] { return apps.index == 2; }));
  // Gives the late icon extra frames in which it could still be counted by mistake.
  for (int i = 0; i < 10; ++i) eng->runFrame(1.0 / 60);
  EXPECT_EQ(apps.index, 2) << "the first fetch's late icon is not counted";
  EXPECT_FALSE(MoreApps::isMoreAppReady) << "ready only when this fetch's icons are in";
  EXPECT_FALSE(buttonShown());
  EXPECT_TRUE(shownCards().empty());

  server.release("/b3.png");
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_EQ(shownCards().size(), 3u);
  EXPECT_EQ(apps.index, 3);
}

TEST_F(MoreAppsTest, FirstStartStoresTheIdAndClearsTheCacheAfterTheRequestWasSent) {
  serveCatalogue({});
  loader->cache().store("GET", "http://old.example/icon.png", "", "old bytes", clockNow - 10);
  // The missing key is what makes this a first start.
  ASSERT_FALSE(engine::SettingsStore::global().hasKey("MoreApps"));
  start();
  EXPECT_EQ(engine::SettingsStore::global().getInt("MoreApps"), 7);
  // No frame has run since start() returned, so the clearing has to happen while the component is
  // created.
  EXPECT_FALSE(loader->cache().find("GET", "http://old.example/icon.png", ""));
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.count(kListPath), 1u);
  // The request went out first and its answer came after the clearing, so this entry must be there
  // although the older one is gone.
  EXPECT_TRUE(loader->cache().find("POST", server.url(kListPath), "app_id=7"))
      << "the answer to the request sent before the clearing is stored";
}

TEST_F(MoreAppsTest, AnIdThatDiffersIsStoredSoTheCacheIsClearedOnlyOnce) {
  serveCatalogue({});
  // 3 differs from the scene's id, 7, which is what makes the start clear the cache.
  engine::SettingsStore::global().setInt("MoreApps", 3);
  start();
  ASSERT_TRUE(settle());
  EXPECT_EQ(engine::SettingsStore::global().getInt("MoreApps"), 7);
  // The catalogue has no records and so no icons, which leaves its own answer as the single entry.
  ASSERT_EQ(loader->cache().size(), 1);

  openLoader();  // the next start of the game
  start();
  // If 7 had not been stored, the ids would differ again and this start would clear the entry.
  EXPECT_EQ(loader->cache().size(), 1) << "the offline fallback survives the second start";
}

TEST_F(MoreAppsTest, ServerDownUsesTheStoredCatalogueAndIconsFreshOrOld) {
  // The icons get red 40 and 80, which the checks below use to recognise the stored pictures.
  for (int i = 1; i <= 2; ++i)
    server.on("/" + std::to_string(i) + ".png",
              reply(200, "image/png", solidPng(1, 1, static_cast<uint8_t>(i * 40), 0, 0)));
  serveCatalogue({record("One", server.url("/1.png")), record("Two", server.url("/2.png"))});
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_EQ(server.count("/1.png"), 1u);

  // Later the same day: the catalogue server is unreachable, the icons come from the cache.
  // Only the catalogue fails; the icon paths answer, but must not be asked.
  server.on(kListPath, reply(503, "text/plain", "down"));
  // One hour, well inside the day for which a stored icon is used without asking the server.
  clockNow += 3600;
  openLoader();
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_EQ(server.count("/1.png"), 1u) << "an icon less than a day old is not downloaded";
  ASSERT_EQ(shownCards().size(), 2u);
  EXPECT_EQ(iconRed(*shownCards()[1]), 80);

  // Two days on, with the whole server gone: the icons' downloads fail and the old copies stand.
  server.stop();
  // Adds 172800 seconds, so the icons are past their day and a download is tried before the old
  // copy is used.
  clockNow += 2 * 86400;
  openLoader();
  engine::CaptureLog log;
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_TRUE(log.contains("using the stored copy"));
  auto cards = shownCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->txt_appname->text(), "One");
  EXPECT_EQ(iconRed(*cards[0]), 40);
  EXPECT_EQ(iconRed(*cards[1]), 80);
}

// The catalogue is read into records on the loader's worker, fresh or stored; the frame thread
// only takes the records over.
TEST_F(MoreAppsTest, TheFrameThreadNeverReadsTheCatalogue) {
  // Static, so the hook needs no captures, and atomic because the loader's worker adds to them.
  static std::atomic<int> onFrameThread, elsewhere;
  static std::thread::id frameThread;
  // Statics keep their values when the test is repeated in one process, so they are set again
  // before the hook is installed.
  onFrameThread = 0;
  elsewhere = 0;
  frameThread = std::this_thread::get_id();
  MoreappsArray::onParse = [] {
    ++(std::this_thread::get_id() == frameThread ? onFrameThread : elsewhere);
  };
  // Removes the hook in a destructor, so that a failed ASSERT, which returns early, cannot leave
  // it in place for later tests.
  struct Unhook {
    ~Unhook() { MoreappsArray::onParse = nullptr; }
  } unhook;

  server.on("/i.png", reply(200, "image/png", solidPng(1, 1, 9, 9, 9)));
  serveCatalogue({record("One", server.url("/i.png")), record("Two", server.url("/i.png"))});
  // A pointer and not a reference, because openLoader() destroys this component and the second
  // start() makes another.
  MoreApps* apps = &start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_EQ(apps->FreshData.output.size(), 2u);

  server.on(kListPath, reply(503, "text/plain", "down"));
  openLoader();
  apps = &start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  ASSERT_EQ(apps->FreshData.output.size(), 2u) << "the stored catalogue stands in";
  EXPECT_EQ(apps->FreshData.output[1].appName, "Two");
  EXPECT_EQ(onFrameThread, 0);
  // At least one reading for the fresh catalogue and one for the stored one.
  EXPECT_GE(elsewhere, 2);
}

// Answers that must not replace the stored catalogue: each is logged, nothing crashes, and the
// catalogue stored by an earlier run is what the player sees.
struct BadAnswer {
  // Used as the end of the test's name, which googletest requires to be unique and made of
  // letters, digits and underscores.
  const char* name;
  // A function, so that the answer is built when the test runs.
  std::function<LocalHttpServer::Response()> answer;
  const char* logged;
};

// googletest finds this overload by argument type and prints the name instead of the object's
// bytes.
void PrintTo(const BadAnswer& b, std::ostream* os) {
  *os << b.name;
}

class BadAnswerTest : public MoreAppsTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswerTest, KeepsTheStoredCatalogue) {
  // The first run puts a good catalogue and its icon into the cache. The second run, after
  // openLoader(), meets the bad answer.
  server.on("/i.png", reply(200, "image/png", solidPng(1, 1, 9, 9, 9)));
  serveCatalogue({record("Kept", server.url("/i.png"))});
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));

  server.on(kListPath, GetParam().answer());
  openLoader();
  engine::CaptureLog log;
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().logged;
  auto cards = shownCards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]->txt_appname->text(), "Kept");
  // Looks at the cache entry itself, because right cards alone would not show that a bad answer
  // had left it untouched. Entries are found by method, address and body.
  auto stored = loader->cache().find("POST", server.url(kListPath), "app_id=7");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->body.find("Kept"), std::string::npos);
}

LocalHttpServer::Response json(const std::string& body) {
  return reply(200, "application/json", body);
}

// The oversized answer is valid JSON with 70000 characters of padding against a limit of 65536
// bytes, so its length is the only reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswerTest,
    ::testing::Values(
        BadAnswer{"NotJson", [] { return json("<html>maintenance</html>"); }, "not JSON"},
        BadAnswer{"NotAnObject", [] { return json("[1, 2]"); }, "expected a JSON object"},
        BadAnswer{"NoOutput", [] { return json(R"({"apps": []})"); }, "no \"output\" member"},
        BadAnswer{"OutputNotAnArray", [] { return json(R"({"output": {"a": 1}})"); },
                  "\"output\" should be an array"},
        BadAnswer{"EntryNotAnObject", [] { return json(R"({"output": ["x"]})"); },
                  "output[0] should be an object"},
        BadAnswer{"MemberOfTheWrongType",
                  [] { return json(R"({"output": [{"appName": "n", "appIcon": 17}]})"); },
                  "output[0].appIcon should be a string, got number"},
        BadAnswer{
            "OverTheLimit",
            [] { return json(R"({"output": [], "pad": ")" + std::string(70000, 'x') + "\"}"); },
            "longer than 65536 bytes"},
        BadAnswer{"TooSlow",
                  [] {
                    // Valid but five seconds late, far beyond the loader's limit of 400 ms.
                    auto r = json(R"({"output": []})");
                    r.delay = std::chrono::seconds(5);
                    return r;
                  },
                  "imed out"},
        BadAnswer{"RedirectToAFile",
                  [] {
                    // The redirect leads from the web to a file address, which the loader has to
                    // refuse to follow.
                    auto r = reply(301, "text/plain", "");
                    r.headers = {{"Location", "file:///etc/passwd"}};
                    return r;
                  },
                  "Protocol \"file\" not supported"}),
    [](const ::testing::TestParamInfo<BadAnswer>& i) { return std::string(i.param.name); });

TEST_F(MoreAppsTest, AnswerWithMissingMembersLeavesThemEmpty) {
  server.on("/i.png", reply(200, "image/png", solidPng(1, 1, 9, 9, 9)));
  // "appName" is null and "appUrl" is absent, and both must read as empty strings. A number in
  // such a place rejects the whole answer instead, as the bad answers above show.
  server.on(kListPath, reply(200, "application/json",
                             R"({"output": [{"appIcon": ")" + server.url("/i.png") +
                                 R"(", "appName": null}]})"));
  MoreApps& apps = start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  ASSERT_EQ(apps.FreshData.output.size(), 1u);
  EXPECT_EQ(apps.FreshData.output[0].appName, "");
  EXPECT_EQ(apps.FreshData.output[0].appUrl, "");
}

TEST_F(MoreAppsTest, AHugeCatalogueKeepsItsFirstRecordsAndSaysWhatWasDropped) {
  // The body comes to about 600 KB, over the default limit, so the limit is raised to 8 MiB and
  // the loader opened again to take it up.
  maxResponseBytes = 8 << 20;
  openLoader();
  std::string body = R"({"output": [)";
  for (int i = 0; i < 200000; ++i) body += i ? ",{}" : R"({"appName": "First"})";
  body += "]}";
  server.on(kListPath, reply(200, "application/json", body));
  struct Case {
    const char* config;
    size_t kept;
  };
  // A limit of 0 falls back to the default of 200. With 3, the log must say that output[3] to
  // output[199999] were dropped.
  for (const Case& c : {Case{nullptr, 200}, Case{R"({"catalogueMaxRecords": 3})", 3},
                        Case{R"({"catalogueMaxRecords": 0})", 200}}) {
    // The file stays in the folder for the passes that follow, so the case without one has to come
    // first.
    if (c.config) dir.write("config.json", c.config);
    engine::CaptureLog log;
    MoreApps& apps = start();
    ASSERT_TRUE(settle());
    ASSERT_EQ(apps.FreshData.output.size(), c.kept) << (c.config ? c.config : "default");
    EXPECT_EQ(apps.FreshData.output[0].appName, "First");
    EXPECT_TRUE(log.contains("the catalogue lists 200000 apps; kept the first " +
                             std::to_string(c.kept) + " and dropped output[" +
                             std::to_string(c.kept) + "] to output[199999]"));
  }
}

TEST_F(MoreAppsTest, AnEmptyCatalogueRequestsNothingAndKeepsTheButtonHidden) {
  serveCatalogue({});
  MoreApps& apps = start();
  ASSERT_TRUE(settle());
  // Extra frames, so that a wrongly sent icon request would have time to show.
  for (int i = 0; i < 5; ++i) eng->runFrame(1.0 / 60);
  EXPECT_TRUE(apps.FreshData.output.empty());
  EXPECT_EQ(server.requests().size(), 1u) << "no icon requests";
  EXPECT_FALSE(MoreApps::isMoreAppReady);
  EXPECT_FALSE(buttonShown());
  // While nothing is ready, the call must leave the popup closed and ask for the catalogue again.
  apps.ShowMoreApps();
  EXPECT_FALSE(apps.morepopup->activeSelf());
  EXPECT_TRUE(server.waitForRequests(kListPath, 2)) << "not ready: showing starts a new fetch";
}

TEST_F(MoreAppsTest, WithNoServerConfiguredNothingIsSentAndOneLineLogged) {
  MoreAppsConfig::setCatalogueUrlOverride(std::nullopt);  // and no configuration file
  engine::CaptureLog log;
  start();
  // Several frames run, so a message repeated on every frame would push the count above 1.
  for (int i = 0; i < 5; ++i) eng->runFrame(1.0 / 60);
  EXPECT_EQ(loader->pendingCount(), 0u);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(buttonShown());
  int lines = 0;
  for (const std::string& l : log.lines())
    if (l.find("no catalogue server configured") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(MoreAppsTest, TheConfigurationFileNamesTheServerWithSpacesTrimmed) {
  MoreAppsConfig::setCatalogueUrlOverride(std::nullopt);
  // The spaces are inside the JSON value. The request reaches the server only if they are removed
  // before the path is added.
  dir.write("config.json", R"({"catalogueUrl": "  )" + server.url("/") + R"(  "})");
  serveCatalogue({});
  start();
  EXPECT_TRUE(server.waitForRequests(kListPath, 1));
}

TEST_F(MoreAppsTest, IconAddressesAreUsedTrimmed) {
  server.on("/i.png", reply(200, "image/png", solidPng(1, 1, 9, 9, 9)));
  // The escaped \\t reaches the reader as a JSON escape, so the decoded address has two spaces in
  // front and a space and a tab behind.
  serveCatalogue({record("A", "  " + server.url("/i.png") + " \\t")});
  start();
  ASSERT_TRUE(runUntil([] { return MoreApps::isMoreAppReady; }));
  EXPECT_EQ(server.count("/i.png"), 1u);
}

TEST_F(MoreAppsTest, ALaterCopyOfTheComponentRemovesItself) {
  serveCatalogue({});
  MoreApps& first = start();
  engine::SceneNode& second = eng->scene().createNode("SecondMoreApps");
  second.addComponent<MoreApps>();
  EXPECT_EQ(MoreApps::Instance, &first);
  // No frame has run yet, so the second copy must mark its node for destruction as soon as it is
  // added.
  EXPECT_TRUE(second.destroyPending());
  // The scene file holds the component as well, so the reload brings in another copy that has to
  // give way to the kept one.
  eng->scene().requestReload();
  eng->runFrame(1.0 / 60);
  EXPECT_EQ(MoreApps::Instance, &first) << "the kept node survives the reload";
  EXPECT_EQ(eng->scene().findComponent<MoreApps>(), &first);
}

// The card pool on its own, with the real card template.
class AppCardPoolTest : public testing_support::EngineFixture {};

TEST_F(AppCardPoolTest, FiveRequestsMakeNineCardsInThreeBatches) {
  app::registerGameComponents();
  // The fixture's engine has to be pointed at the real templates before the card can be loaded.
  engine->content().setTemplatesDir(::engine::defaultAssetsDir() / "templates");
  ::engine::SceneNode& content = scene().createNode("Content");
  auto& pool = content.addComponent<AppCardPool>();
  pool.PrefebAppCard = engine->scene().loadTemplate("MoreApps/AppCard");
  ASSERT_NE(pool.PrefebAppCard, nullptr);
  std::vector<size_t> made;
  std::vector<::engine::SceneNode*> handedOut;
  for (int i = 0; i < 5; ++i) {
    handedOut.push_back(pool.GetAvailableCard());
    made.push_back(content.childCount());
  }
  // Three cards are added whenever fewer than three are unused. The first call makes 3 and leaves
  // 2 unused, so the second makes 3 more and leaves 4. The third and fourth calls bring that down
  // to 2, so the fifth makes another batch.
  EXPECT_EQ(made, (std::vector<size_t>{3, 6, 6, 6, 9}));
  EXPECT_EQ(pool.UsedCards, handedOut);
  // Nine made less five handed out.
  EXPECT_EQ(pool.UnusedCards.size(), 4u);
  for (::engine::SceneNode* card : handedOut) {
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent(), &content);
    EXPECT_NE(card->getComponent<AppCard>(), nullptr);
  }
}

TEST_F(AppCardPoolTest, WithoutATemplateThePoolSaysSo) {
  // PrefebAppCard is not set here, so the pool has nothing to copy and must return null instead of
  // failing.
  auto& pool = scene().createNode("Content").addComponent<AppCardPool>();
  ::engine::CaptureLog log;
  EXPECT_EQ(pool.GetAvailableCard(), nullptr);
  EXPECT_TRUE(log.contains("No Card in Pool!!"));
}

struct InstallCase {
  const char* name;
  const char* appUrl;
  const char* opened;  // null: refused
};

void PrintTo(const InstallCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallButtonTest : public testing_support::EngineFixture,
                          public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallButtonTest, OpensTheTrimmedWebAddressOnly) {
  app::registerGameComponents();
  ::engine::SceneNode& card = scene().createNode("Card");
  auto& view = card.addComponent<AppCard>();
  // Only the button and the name are wired up, so SetAppcard has to manage without the card's
  // other parts.
  view.btn_instal = &scene().createNode("Install", &card).addComponent<::engine::ScreenButton>();
  view.txt_appname = &scene().createNode("Name", &card).addComponent<::engine::ScreenText>();
  // The launcher refers to this local, so it is reset right after the click, before the local goes
  // out of scope.
  std::vector<std::string> opened;
  ::engine::Application::setLinkLauncher([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  MoreAppsData data;
  data.appName = "Game";
  data.appUrl = GetParam().appUrl;
  ::engine::CaptureLog log;
  // The capture is already running, so a refusal is seen whether it is logged while filling the
  // card or on the click.
  view.SetAppcard(&data);
  view.btn_instal->click();
  ::engine::Application::resetLinkLauncher();
  EXPECT_EQ(view.txt_appname->text(), "Game");
  if (GetParam().opened) {
    EXPECT_EQ(opened, std::vector<std::string>{GetParam().opened});
  } else {
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("Refused to open link"));
  }
}

// Both http and https addresses open once trimmed, and other schemes are refused. The shell text
// starts with https but contains spaces and a semicolon, so a check of the scheme alone would let
// it through.
INSTANTIATE_TEST_SUITE_P(
    Addresses, InstallButtonTest,
    ::testing::Values(InstallCase{"Plain", "https://store.example/app?id=1",
                                  "https://store.example/app?id=1"},
                      InstallCase{"SurroundingSpaces", "  http://store.example/app \t\n",
                                  "http://store.example/app"},
                      InstallCase{"FileAddress", "file:///etc/passwd", nullptr},
                      InstallCase{"ShellText", "https://x.example/;rm -rf ~", nullptr},
                      InstallCase{"StoreScheme", "market://details?id=x", nullptr},
                      InstallCase{"Empty", "", nullptr}),
    [](const ::testing::TestParamInfo<InstallCase>& i) { return std::string(i.param.name); });

TEST(AppCardTest, NoRecordLogsDataNull) {
  // This card has no node and none of its parts set, so the null record must be caught before any
  // of them is used.
  AppCard card;
  ::engine::CaptureLog log;
  card.SetAppcard(nullptr);
  EXPECT_TRUE(log.contains("DATA NULL"));
}

}  // namespace
}  // namespace services
