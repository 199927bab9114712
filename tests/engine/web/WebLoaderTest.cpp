// The web loader against a local server: the form it sends, delivery during a frame on the main
// thread, the cache's guarantees for text and pictures (with an injected clock for ages), the
// transfer limits, and the cache file itself.
#include "engine/loop/Engine.h"
#include "engine/platform/WebLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>
#include "engine/web/LocalHttpServer.h"

#include "engine/platform/Log.h"
#include "engine/platform/WebCache.h"
#include "engine/platform/WebLoaderPicture.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using testing_web::LocalHttpServer;
using testing_web::solidPng;
using Response = LocalHttpServer::Response;
using testing_web::reply;

// Short limits so that failures come quickly.
WebLoaderSettings quickSettings() {
  // The tests depend on how these limits compare with their own numbers. 400 ms in total is far
  // below the 5 s delay of the TooSlow case and the 3 s that settle() allows. 4096 bytes lies
  // above the small answers and below the 10000 byte text that has to be refused.
  WebLoaderSettings s;
  s.connectTimeoutMs = 1000;
  s.totalTimeoutMs = 400;
  s.maxResponseBytes = 4096;
  return s;
}

// Loaders are made inside the tests, so they are destroyed before the members here. That order
// matters: a loader's clock reads clockNow through this fixture, and its cache file lies in dir.
// Tests age stored answers by moving clockNow forward, without any real waiting.
class WebLoaderTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  int64_t clockNow = 1'700'000'000;
  LocalHttpServer server;

  // Every loader made in one test opens the same file, so a second loader finds what the first one
  // stored. This is how a later run of the program is imitated.
  std::unique_ptr<WebLoader> makeLoader(WebLoaderSettings s = quickSettings()) {
    return std::make_unique<WebLoader>(dir.path() / "web-cache.db", s, [this] { return clockNow; });
  }

  // Pumps until nothing is pending (or three seconds pass).
  static bool settle(WebLoader& loader) {
    // The deadline is checked before each wait, so an overrun is noticed at the next turn of the
    // loop. The wait's own result is ignored, since pendingCount() alone decides when the loop is
    // finished. Callbacks run inside pump(), on the calling thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (loader.pendingCount() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loader.waitForResult(std::chrono::milliseconds(50));
      loader.pump();
    }
    return true;
  }

  // One text request; the delivered text, if any.
  std::optional<std::string> fetchText(WebLoader& loader, const std::string& url,
                                       WebForm form = {{"app_id", "7"}},
                                       TextRequestOptions options = {}) {
    // Stays nullopt when the callback is not called at all, which keeps "nothing delivered"
    // distinct from an empty text. The failure tests rely on that difference.
    std::optional<std::string> got;
    loader.loadText(url, std::move(form), std::move(options),
                    [&](const std::string& text) { got = text; });
    EXPECT_TRUE(settle(loader));
    return got;
  }

  // A null return alone could mean no callback or a callback with a null picture. The called flag
  // tells them apart; it is reset here, so one variable can serve several fetches in a test.
  std::shared_ptr<const Picture> fetchPicture(WebLoader& loader, const std::string& url,
                                              bool& called) {
    std::shared_ptr<const Picture> got;
    called = false;
    loader.loadPicture(url, {}, [&](std::shared_ptr<const Picture> p) {
      called = true;
      got = std::move(p);
    });
    EXPECT_TRUE(settle(loader));
    return got;
  }
};

TEST_F(WebLoaderTest, PostsUrlEncodedFormAndStoresTheAnswer) {
  server.on("/list", reply(200, "application/json", "{\"output\":[]}"));
  auto loader = makeLoader();
  // The second value holds the characters that would break a form if sent raw. The space becomes
  // +, & becomes %26 and = becomes %3D, so "a b&c=d" travels as "a+b%26c%3Dd" and cannot be taken
  // for further fields.
  auto text = fetchText(*loader, server.url("/list"), {{"app_id", "42"}, {"note", "a b&c=d"}});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\"output\":[]}");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "app_id=42&note=a+b%26c%3Dd");
  EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
  // A stored answer is found by method, address and encoded body together. The body has to be
  // given exactly as it was sent, with the fields in the same order.
  auto stored = loader->cache().find("POST", server.url("/list"), "app_id=42&note=a+b%26c%3Dd");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, *text);
  EXPECT_EQ(stored->storedAt, clockNow);
}

TEST_F(WebLoaderTest, ResultsArriveOnlyDuringAFrameOnTheMainThread) {
  server.on("/t", reply(200, "text/plain", "hello"));
  auto loader = makeLoader();
  Engine engine;
  loader->attach(engine);
  loader->attach(engine);  // once only: a second attach must not deliver twice
  int calls = 0;
  std::thread::id where;
  loader->loadText(server.url("/t"), {}, {}, [&](const std::string&) {
    ++calls;
    where = std::this_thread::get_id();
  });
  // Waiting only reports that a result is ready. The callback count must still be 0 afterwards,
  // because delivery belongs to the frame that follows.
  ASSERT_TRUE(loader->waitForResult(std::chrono::seconds(3)));
  EXPECT_EQ(calls, 0) << "nothing is delivered outside the frame";
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  // The engine was declared after the loader and is therefore destroyed first, so the loader is
  // detached while both still exist.
  loader->detach(engine);
}

TEST_F(WebLoaderTest, TextIsAlwaysSentAndAFreshAnswerReplacesTheStoredOne) {
  std::string answer = "first";
  // The handler holds answer by reference, so a later assignment changes what the next request
  // gets. fetchText() settles before it returns, so no request is in flight when the test assigns
  // to it.
  server.on("/t",
            [&](const LocalHttpServer::Request&) { return reply(200, "text/plain", answer); });
  auto loader = makeLoader();
  EXPECT_EQ(fetchText(*loader, server.url("/t")), "first");
  answer = "second";
  EXPECT_EQ(fetchText(*loader, server.url("/t")), "second");
  EXPECT_EQ(server.count("/t"), 2u);
}

// Every way a text request can fail: the stored answer of an earlier success stands in, with a
// line in the log; with nothing stored, no callback at all.
struct TextFailure {
  // One way to break the server. breakServer runs after a good answer has been stored, and the
  // same expectations then apply to every case; name also becomes the suffix of the test's name.
  const char* name;
  std::function<void(LocalHttpServer&)> breakServer;
  const char* logged;  // part of the failure's log line
};

// GoogleTest finds this overload by argument lookup and uses it when it prints the parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const TextFailure& f, std::ostream* os) {
  *os << f.name;
}

class TextFailureTest : public WebLoaderTest, public ::testing::WithParamInterface<TextFailure> {};

TEST_P(TextFailureTest, DeliversTheStoredTextOrNothing) {
  const std::string path = "/moreapps/appList/list";
  server.on(path, reply(200, "application/json", "stored catalogue"));
  {
    // The block closes this loader before the server is broken. The loader made further down
    // starts afresh, so the text it delivers can only have come from the cache file.
    auto earlierRun = makeLoader();
    ASSERT_EQ(fetchText(*earlierRun, server.url(path)), "stored catalogue");
  }
  const std::string url = server.url(path);
  GetParam().breakServer(server);
  clockNow += 30 * 86400;  // a month later: the catalogue has no age limit
  CaptureLog log;
  auto loader = makeLoader();
  EXPECT_EQ(fetchText(*loader, url), "stored catalogue");
  EXPECT_TRUE(log.contains(GetParam().logged)) << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_TRUE(log.contains("using the answer stored"));

  // The log is emptied first, so that the lines of the fallback above cannot satisfy the next
  // check. With the cache cleared the same failure has nothing to fall back on. The request is
  // then repeated: had the failure stored its own body, the second attempt would deliver it.
  log.clear();
  loader->clearCache();
  EXPECT_EQ(fetchText(*loader, url), std::nullopt);
  EXPECT_TRUE(log.contains("nothing stored to use instead"));
  EXPECT_EQ(fetchText(*loader, url), std::nullopt) << "a failure must not store anything";
}

// 10000 bytes against the limit of 4096 in quickSettings(). At namespace scope it can be used by
// the handler below without being captured.
const std::string kBigAnswer(10000, 'x');

// The causes range from no connection at all to a complete but unwanted answer. Each handler
// replaces the one the test installed for the same path, so that path must stay equal to the one
// in the test body.
INSTANTIATE_TEST_SUITE_P(
    Causes, TextFailureTest,
    ::testing::Values(TextFailure{"ServerDown", [](LocalHttpServer& s) { s.stop(); }, "failed"},
                      TextFailure{"ServerError",
                                  [](LocalHttpServer& s) {
                                    s.on("/moreapps/appList/list",
                                         reply(500, "text/plain", "oops"));
                                  },
                                  "HTTP 500"},
                      TextFailure{"AnswerOverTheLimit",
                                  [](LocalHttpServer& s) {
                                    s.on("/moreapps/appList/list",
                                         reply(200, "text/plain", kBigAnswer));
                                  },
                                  "longer than 4096 bytes"},
                      TextFailure{"TooSlow",
                                  [](LocalHttpServer& s) {
                                    // The delay of 5 s is longer than both the 400 ms transfer
                                    // limit and the 3 s in settle(). If the transfer limit did not
                                    // work, the test would fail in settle() instead of passing
                                    // slowly.
                                    Response slow = reply(200, "text/plain", "late");
                                    slow.delay = std::chrono::seconds(5);
                                    s.on("/moreapps/appList/list", slow);
                                  },
                                  "imed out"},
                      TextFailure{"RedirectToAFile",
                                  [](LocalHttpServer& s) {
                                    // The first answer is an ordinary redirect, but its target is
                                    // not a web address. It has to end as a failure like the
                                    // others, with the stored text delivered.
                                    Response moved = reply(302, "text/plain", "");
                                    moved.headers = {{"Location", "file:///etc/passwd"}};
                                    s.on("/moreapps/appList/list", moved);
                                  },
                                  "file"}),
    [](const ::testing::TestParamInfo<TextFailure>& i) { return std::string(i.param.name); });

TEST_F(WebLoaderTest, AnAnswerRefusedByTheCheckIsNotStoredAndTheStoredOneStandsIn) {
  std::string answer = "good";
  server.on("/t",
            [&](const LocalHttpServer::Request&) { return reply(200, "text/plain", answer); });
  TextRequestOptions options;
  // An empty string accepts the answer; any other string refuses it and is the reason that appears
  // in the log. Here "good" gives "" and "garbage" gives "not good".
  options.check = [](const std::string& t) { return t == "good" ? "" : "not good"; };
  auto loader = makeLoader();
  EXPECT_EQ(fetchText(*loader, server.url("/t"), {}, options), "good");
  answer = "garbage";
  CaptureLog log;
  // The server replies with status 200 this time, so only the check can turn the answer into a
  // failure. The stored "good" is delivered and must also survive in the cache, under an empty
  // body because the form is empty.
  EXPECT_EQ(fetchText(*loader, server.url("/t"), {}, options), "good");
  EXPECT_TRUE(log.contains("unusable answer: not good"));
  EXPECT_EQ(loader->cache().find("POST", server.url("/t"), "")->body, "good");
}

// A reader turns answers into what the caller keeps off the main thread: the fresh answer, and
// the stored copy that stands in for a failed request, unless that copy changed in flight.
TEST_F(WebLoaderTest, AReaderRunsOnTheWorkerForTheAnswerAndTheStoredCopy) {
  std::string answer = "good";
  server.on("/t",
            [&](const LocalHttpServer::Request&) { return reply(200, "text/plain", answer); });
  auto loader = makeLoader();
  // The reader runs on the worker while the test owns the vector, so both sides take this lock
  // before they touch readOn.
  std::mutex mutex;
  std::vector<std::thread::id> readOn;
  // Refuses by filling problem and returning null. The "read:" prefix proves that the delivered
  // object really went through this function and is not just the raw text.
  auto read = [&](const std::string& text, std::string& problem) -> std::shared_ptr<std::string> {
    std::lock_guard lock(mutex);
    readOn.push_back(std::this_thread::get_id());
    if (text == "garbage") {
      problem = "not good";
      return nullptr;
    }
    return std::make_shared<std::string>("read:" + text);
  };
  struct Got {
    std::string text;
    std::shared_ptr<std::string> reading;
  };
  std::optional<Got> got;
  // got is reset first, so a result of the previous call cannot pass for a new one. whileInFlight
  // runs after the request was made but before settle() pumps, so it acts before the callback can
  // have been called.
  auto fetch = [&](const std::function<void()>& whileInFlight = {}) {
    got.reset();
    loader->loadReadText<std::string>(server.url("/t"), {}, {}, read,
                                      [&](const std::string& text, std::shared_ptr<std::string> r) {
                                        got = Got{text, r};
                                      });
    if (whileInFlight) whileInFlight();
    EXPECT_TRUE(settle(*loader));
  };

  fetch();
  ASSERT_TRUE(got && got->reading);
  EXPECT_EQ(*got->reading, "read:good");

  // Two texts matter in this round: the fresh "garbage", which the reader refuses, and the stored
  // "good", which is read in its place. The caller receives "read:good" although the request
  // itself failed.
  answer = "garbage";
  CaptureLog log;
  fetch();
  EXPECT_TRUE(log.contains("unusable answer: not good"));
  ASSERT_TRUE(got && got->reading) << "the stored copy stands in, read on the worker";
  EXPECT_EQ(got->text, "good");
  EXPECT_EQ(*got->reading, "read:good");
  EXPECT_EQ(loader->cache().find("POST", server.url("/t"), "")->body, "good");

  // The request fails with 503 while the stored copy is replaced under the same key. The text
  // delivered is "newer", but no reading of it exists, so the reading is null. A callback must
  // therefore be ready for a text without a reading.
  server.on("/t", reply(503, "text/plain", ""));
  fetch([&] { loader->cache().store("POST", server.url("/t"), "", "newer", clockNow); });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "newer");
  EXPECT_EQ(got->reading, nullptr) << "what was read of the older copy must not stand in";

  std::lock_guard lock(mutex);
  ASSERT_FALSE(readOn.empty());
  // The test body runs on the main thread, so a single matching id would mean that a reader had
  // run there.
  for (std::thread::id id : readOn) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(WebLoaderTest, StoredTextOlderThanItsCacheLifeIsNotUsed) {
  server.on("/t", reply(200, "text/plain", "old"));
  auto loader = makeLoader();
  // This first request carries no cache life. The limit is given only with the second request, so
  // it is applied when the stored answer is looked for and not when it is saved.
  ASSERT_EQ(fetchText(*loader, server.url("/t"), {}), "old");
  server.on("/t", reply(503, "text/plain", ""));
  TextRequestOptions options;
  options.cacheLifeSeconds = 60;
  // 61 seconds against a life of 60, so the copy is one second too old. With the server failing as
  // well, nothing is delivered.
  clockNow += 61;
  EXPECT_EQ(fetchText(*loader, server.url("/t"), {}, options), std::nullopt);
}

TEST_F(WebLoaderTest, RequestsDifferingOnlyInTheirFormAreStoredApart) {
  // The server echoes the form it received, so each stored answer shows which request it belongs
  // to. After stop() both answers have to come from the cache, and a key without the form would
  // return the same text twice.
  server.on("/t",
            [](const LocalHttpServer::Request& r) { return reply(200, "text/plain", r.body); });
  auto loader = makeLoader();
  fetchText(*loader, server.url("/t"), {{"app_id", "1"}});
  fetchText(*loader, server.url("/t"), {{"app_id", "2"}});
  server.stop();
  EXPECT_EQ(fetchText(*loader, server.url("/t"), {{"app_id", "1"}}), "app_id=1");
  EXPECT_EQ(fetchText(*loader, server.url("/t"), {{"app_id", "2"}}), "app_id=2");
}

TEST_F(WebLoaderTest, PictureYoungerThanADayComesFromTheCacheOlderIsDownloadedAgain) {
  server.on("/icon.png", reply(200, "image/png", solidPng(2, 3, 255, 0, 0)));
  auto loader = makeLoader();
  bool called = false;
  auto first = fetchPicture(*loader, server.url("/icon.png"), called);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 2);
  EXPECT_EQ(first->height, 3);
  EXPECT_EQ(first->pixels[0], 255);
  EXPECT_EQ(server.count("/icon.png"), 1u);

  server.on("/icon.png", reply(200, "image/png", solidPng(2, 3, 0, 0, 255)));
  // 86399 seconds is one less than a day, the last age at which the copy is still used. The server
  // already offers a blue picture here, so a red pixel proves that no download took place.
  clockNow += 86399;
  auto cached = fetchPicture(*loader, server.url("/icon.png"), called);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->pixels[0], 255) << "served from the cache";
  EXPECT_EQ(server.count("/icon.png"), 1u) << "no transfer for a fresh copy";

  // 86399 + 1 = 86400, and the copy already counts as too old, so the limit itself is excluded.
  // The renewed picture has blue in pixels[2] and is stored with the new time, which starts
  // another day.
  clockNow += 1;  // now exactly a day old
  auto renewed = fetchPicture(*loader, server.url("/icon.png"), called);
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->pixels[2], 255) << "downloaded again";
  EXPECT_EQ(server.count("/icon.png"), 2u);
  EXPECT_EQ(loader->cache().find("GET", server.url("/icon.png"), "")->storedAt, clockNow);
}

// A failed picture download: the stored copy however old, or nothing.
struct PictureFailure {
  // answer replaces the good icon after that has been stored, and logged is the part of the log
  // line that tells this cause from the others.
  const char* name;
  Response answer;
  const char* logged;
};

void PrintTo(const PictureFailure& f, std::ostream* os) {
  *os << f.name;
}

class PictureFailureTest : public WebLoaderTest,
                           public ::testing::WithParamInterface<PictureFailure> {};

TEST_P(PictureFailureTest, DeliversTheOldCopyOrNothing) {
  server.on("/icon.png", reply(200, "image/png", solidPng(1, 1, 10, 20, 30)));
  auto loader = makeLoader();
  bool called = false;
  ASSERT_TRUE(fetchPicture(*loader, server.url("/icon.png"), called));
  server.on("/icon.png", GetParam().answer);
  // 400 days is far past the one day for which a picture is served without a transfer. The loader
  // therefore has to try the download, and falls back on the old copy only when that fails.
  clockNow += 400 * 86400;
  CaptureLog log;
  auto old = fetchPicture(*loader, server.url("/icon.png"), called);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->pixels[0], 10);
  EXPECT_TRUE(log.contains(GetParam().logged));
  EXPECT_TRUE(log.contains("using the stored copy"));
  EXPECT_EQ(loader->cache().find("GET", server.url("/icon.png"), "")->body,
            solidPng(1, 1, 10, 20, 30))
      << "a bad answer does not replace the stored copy";

  loader->clearCache();
  log.clear();
  EXPECT_FALSE(fetchPicture(*loader, server.url("/icon.png"), called));
  // Nothing is delivered, not even a null picture, so a caller cannot count on its callback to
  // learn of a failure.
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.contains("no stored copy"));
}

// The cases fail at different stages. The first 50 bytes of a PNG keep its signature, so that one
// fails only in decoding, while the HTML page is refused for its signature. A 64 x 64 picture has
// 12288 bytes of raw RGB, and the case relies on solidPng() giving more than 4096.
INSTANTIATE_TEST_SUITE_P(
    Causes, PictureFailureTest,
    ::testing::Values(PictureFailure{"NotFound", reply(404, "text/plain", "gone"), "HTTP 404"},
                      PictureFailure{"NotAPicture", reply(200, "image/png", "<html>sorry</html>"),
                                     "not a PNG or JPEG picture"},
                      PictureFailure{"BrokenPng",
                                     reply(200, "image/png", solidPng(2, 2, 1, 2, 3).substr(0, 50)),
                                     "not a picture ("},
                      PictureFailure{"TooLarge", reply(200, "image/png", solidPng(64, 64, 1, 2, 3)),
                                     "longer than 4096 bytes"}),
    [](const ::testing::TestParamInfo<PictureFailure>& i) { return std::string(i.param.name); });

// Pictures and text are both tried, each with a different scheme, because the rule has to hold for
// both kinds of request.
TEST_F(WebLoaderTest, OnlyWebAddressesAreFetched) {
  auto loader = makeLoader();
  CaptureLog log;
  bool called = false;
  EXPECT_FALSE(fetchPicture(*loader, "file:///etc/passwd", called));
  EXPECT_FALSE(called);
  EXPECT_EQ(fetchText(*loader, "ftp://127.0.0.1/x"), std::nullopt);
  EXPECT_TRUE(log.contains("only http:// and https:// addresses are fetched"));
}

TEST_F(WebLoaderTest, CancelledRequestsDeliverNothing) {
  server.on("/t", reply(200, "text/plain", "x"));
  auto loader = makeLoader();
  int calls = 0;
  // Only the address of this variable matters: it marks the requests that cancelOwner() is to
  // remove.
  int owner = 0;
  auto id = loader->loadText(server.url("/t"), {}, {}, [&](const std::string&) { ++calls; });
  loader->loadText(
      server.url("/t"), {}, {}, [&](const std::string&) { ++calls; }, &owner);
  loader->cancel(id);
  loader->cancelOwner(&owner);
  EXPECT_EQ(loader->pendingCount(), 0u);
  // Both requests must still reach the server, so that there are answers which could be delivered
  // by mistake. The loop below then gives them five waits of up to 50 ms to turn up.
  ASSERT_TRUE(server.waitForRequests("/t", 2));
  for (int i = 0; i < 5; ++i) {
    loader->waitForResult(std::chrono::milliseconds(50));
    loader->pump();
  }
  EXPECT_EQ(calls, 0);
}

// The stored copies of many pictures asked for in one frame are looked up over the following
// deliveries (as the frame loop pumps, never waiting): each arrives once from the cache, none is
// downloaded, and one cancelled before its lookup delivers nothing.
TEST_F(WebLoaderTest, ManyStoredPicturesAskedAtOnceAllComeFromTheCache) {
  auto loader = makeLoader();
  const int kPictures = 400;
  // The index goes into the red channel, so a picture delivered to the wrong callback is usually
  // noticed. With 400 pictures the value wraps: 0 and 256 share the same red.
  for (int i = 0; i < kPictures; ++i)
    loader->cache().store("GET", server.url("/p" + std::to_string(i)), "",
                          solidPng(1, 1, static_cast<uint8_t>(i % 256), 0, 0), clockNow);
  std::vector<int> arrived(kPictures, 0);
  std::vector<WebLoader::RequestId> ids;
  for (int i = 0; i < kPictures; ++i)
    ids.push_back(loader->loadPicture(server.url("/p" + std::to_string(i)), {},
                                      [&, i](std::shared_ptr<const Picture> p) {
                                        if (p && p->pixels[0] == i % 256) ++arrived[i];
                                      }));
  loader->cancel(ids[7]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (loader->pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    loader->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(loader->pendingCount(), 0u);
  EXPECT_EQ(arrived[7], 0);
  // The cancelled picture is set to 1 by hand after its own check, so that one count can cover all
  // 400. A picture delivered twice would stand at 2 and be missed by the count.
  arrived[7] = 1;
  EXPECT_EQ(std::count(arrived.begin(), arrived.end(), 1), kPictures);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebLoaderTest, HeldAnswersArriveInTheOrderTheServerSendsThem) {
  for (const char* p : {"/a", "/b", "/c"}) {
    server.on(p, reply(200, "text/plain", p));
    server.hold(p);
  }
  auto loader = makeLoader();
  std::vector<std::string> order;
  for (const char* p : {"/a", "/b", "/c"})
    loader->loadText(server.url(p), {}, {}, [&](const std::string& t) { order.push_back(t); });
  for (const char* p : {"/c", "/a", "/b"}) {
    ASSERT_TRUE(server.waitForRequests(p, 1));
    // The next answer is released only after this one has been delivered, which makes the order
    // certain. If nothing arrives within 3 s the wait returns false, the inner loop ends and the
    // final comparison fails.
    const size_t before = order.size();
    server.release(p);
    while (order.size() == before && loader->waitForResult(std::chrono::seconds(3))) loader->pump();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/c", "/a", "/b"}));
}

TEST(WebLoaderSettingsTest, ReadsLimitsAndSkipsBadOnes) {
  CaptureLog log;
  // One value of each kind: a valid number, a wrong type, a negative number and zero. The two bad
  // ones keep their defaults without affecting the rest, and 0 is accepted for maxRedirects.
  auto s = WebLoaderSettings::fromJson(
      nlohmann::json::parse(R"({"maxResponseBytes": 1000, "connectTimeoutMs": "fast",
                                "totalTimeoutMs": -5, "maxRedirects": 0})"),
      "config.json");
  EXPECT_EQ(s.maxResponseBytes, 1000);
  EXPECT_EQ(s.connectTimeoutMs, WebLoaderSettings{}.connectTimeoutMs);
  EXPECT_EQ(s.totalTimeoutMs, WebLoaderSettings{}.totalTimeoutMs);
  EXPECT_EQ(s.maxRedirects, 0);
  EXPECT_TRUE(log.contains("config.json: webLoader.connectTimeoutMs should be a whole number"));
  EXPECT_TRUE(log.contains("config.json: webLoader.totalTimeoutMs should be a whole number"));
}

TEST(WebCacheTest, ADamagedFileIsReplacedAndTheCacheWorks) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "sub" / "web-cache.db";
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, so it is closed at the end of this statement and the text is in the
  // file before the cache opens it.
  std::ofstream(file) << "this is not a database, just some text that is long enough to matter";
  CaptureLog log;
  WebCache cache(file);
  ASSERT_TRUE(cache.isOpen());
  EXPECT_TRUE(log.contains("is not usable; starting a new one"));
  // The address contains a quote and SQL words and must be stored as plain data. The same string
  // finds the entry again, and the lookup with POST finds nothing because the method is part of
  // the key.
  EXPECT_TRUE(cache.store("GET", "http://x/'; DROP TABLE responses; --", "", "bytes", 5));
  EXPECT_EQ(cache.find("GET", "http://x/'; DROP TABLE responses; --", "")->body, "bytes");
  EXPECT_FALSE(cache.find("POST", "http://x/'; DROP TABLE responses; --", ""));
  EXPECT_TRUE(cache.clear());
  EXPECT_EQ(cache.size(), 0);
}

TEST(WebCacheTest, AnswersStoredInABatchReachTheFileTogetherAtItsEnd) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "web-cache.db";
  WebCache cache(file);
  // Gives -1 when the query yields no row, for instance because the table is missing. A result of
  // 0 therefore means that the table is there but holds no committed answers.
  auto storedOnDisk = [&] {
    // Another connection sees only what has been committed.
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM responses", -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(other);
    return n;
  };
  // Until endBatch() the stores are visible to this cache's own connection only. The count on disk
  // goes from 0 to 3000 in one step, and the single store afterwards makes it 3001.
  cache.beginBatch();
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(cache.store("GET", "http://x/" + std::to_string(i), "", "icon", i));
  EXPECT_EQ(cache.find("GET", "http://x/2999", "")->body, "icon") << "seen by its own cache";
  EXPECT_EQ(storedOnDisk(), 0);
  cache.endBatch();
  EXPECT_EQ(storedOnDisk(), 3000);
  cache.endBatch();  // nothing open: no effect
  EXPECT_TRUE(cache.store("GET", "http://x/alone", "", "icon", 1));
  EXPECT_EQ(storedOnDisk(), 3001) << "outside a batch every store is on disk at once";
}

TEST(WebCacheTest, AFileLockedByAnotherConnectionIsLeftAloneAndKeepsItsAnswers) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "web-cache.db";
  {
    WebCache cache(file);
    ASSERT_TRUE(cache.store("GET", "http://x/list", "", "kept", 7));
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // The exclusive transaction stays open while the second cache tries the file, so its attempt
  // meets a lock and not damaged content.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    CaptureLog log;
    // A locked file must not be treated like a damaged one, since starting a new file would throw
    // away the stored answers. The cache stays closed instead, and a lookup in it simply finds
    // nothing.
    WebCache locked(file);
    EXPECT_FALSE(locked.isOpen());
    EXPECT_TRUE(log.contains("is locked by another program"));
    EXPECT_FALSE(log.contains("starting a new one"));
    EXPECT_FALSE(locked.find("GET", "http://x/list", ""));
  }
  // Ends the lock, so the last cache can open the file and show that the answer is still there.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  WebCache later(file);
  ASSERT_TRUE(later.isOpen());
  ASSERT_TRUE(later.find("GET", "http://x/list", ""));
  EXPECT_EQ(later.find("GET", "http://x/list", "")->body, "kept");
}

}  // namespace
}  // namespace engine
