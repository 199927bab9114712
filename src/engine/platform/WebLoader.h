// The web loader: text requests (POST with URL-encoded form fields) and picture downloads (GET)
// run on a background worker; every result is handed back on the main thread, one at a time,
// at the end of every frame (the loader is an EngineSystem) or when pump() is called.
// Answers are kept in a WebCache. The more-apps catalogue talks to it.
//
// What each operation guarantees:
// - loadText: the request is always sent. On success (a 2xx answer that passes the optional
//   check) the text is stored and delivered; on failure the stored text of an earlier success,
//   if younger than the cache life, is delivered instead; with neither, no callback.
// - loadPicture: a picture stored less than the cache life ago comes from the cache without a
//   transfer; otherwise it is downloaded, stored and delivered; a failed download (or an answer
//   that is not a picture) delivers the stored copy however old, or nothing.
// - clearCache: every stored answer is forgotten at once; answers still in flight are stored
//   when they arrive.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/render/Picture.h"

namespace engine {

class WebCache;

// Limits of every transfer. The game reads them from the "webLoader" object of the user
// configuration; tests shorten the timeouts.
struct WebLoaderSettings {
  int64_t maxResponseBytes = 8 * 1024 * 1024;  // bytes; a longer answer fails
  int64_t connectTimeoutMs = 5000;             // milliseconds to reach the server
  int64_t totalTimeoutMs = 20000;              // milliseconds for the whole transfer
  int64_t maxRedirects = 5;                    // followed, only ever to http:// or https://
  int64_t maxPictureSide = 4096;               // pixels; larger pictures are refused

  // Reads the members present in `object` (others keep their defaults). A member of the wrong
  // type or out of range is skipped with one log line naming `where` and the member.
  static WebLoaderSettings fromJson(const nlohmann::json& object, const std::string& where);
};

// Form fields in the order they are sent.
using WebForm = std::vector<std::pair<std::string, std::string>>;

// No limit on a stored answer's age (the largest 32-bit signed number of seconds).
constexpr int64_t kWebCacheNoLimit = 2147483647;
// How long a downloaded picture is served from the cache: one day, in seconds.
constexpr int64_t kWebPictureCacheLife = 86400;

struct TextRequestOptions {
  bool storeInCache = true;
  bool fallBackToCache = true;
  int64_t cacheLifeSeconds = kWebCacheNoLimit;  // age up to which a stored text may stand in
  // Optional check of a received answer, run on the loader's worker thread before the answer
  // is stored (so it must touch nothing shared): returns an empty string for a usable answer,
  // else the reason. A refused answer counts as a failure.
  std::function<std::string(const std::string&)> check;
};

struct PictureRequestOptions {
  bool storeInCache = true;
  bool serveFromCache = true;
  int64_t cacheLifeSeconds = kWebPictureCacheLife;
};

class WebLoader : public EngineSystem {
 public:
  using RequestId = uint64_t;
  // Seconds since the Unix epoch; the cache's ages are measured with it.
  using WallClock = std::function<int64_t()>;
  using TextCallback = std::function<void(const std::string& text)>;
  using PictureCallback = std::function<void(std::shared_ptr<const Picture> picture)>;

  // Opens (or creates) the cache file and starts the worker. An empty clock is the real one.
  explicit WebLoader(std::filesystem::path cacheFile, WebLoaderSettings settings = {},
                     WallClock clock = {});
  // Stops the worker; results not yet delivered are dropped without callbacks.
  ~WebLoader() override;
  WebLoader(const WebLoader&) = delete;
  WebLoader& operator=(const WebLoader&) = delete;

  // POST of `form` (URL-encoded) to `url`. `owner` tags the request for cancelOwner().
  RequestId loadText(std::string url, WebForm form, TextRequestOptions options, TextCallback onText,
                     const void* owner = nullptr);
  // GET of `url`, decoded as a picture.
  RequestId loadPicture(std::string url, PictureRequestOptions options, PictureCallback onPicture,
                        const void* owner = nullptr);
  void clearCache();

  // Like loadText, and `read` turns the answer into what its user keeps on the loader's worker
  // (in the browser, between frames), so that the frame thread only takes it over. `read` runs
  // after the check, under the same rules, on the answer and on the stored copy that may stand
  // in for a failed request; it returns null with `problem` set for an answer it cannot use,
  // which is refused like a failed check. `onRead` receives the text with what was read; that
  // is null only when the stored copy could not be read or changed while the request ran.
  template <class T>
  RequestId loadReadText(
      std::string url, WebForm form, TextRequestOptions options,
      std::function<std::shared_ptr<T>(const std::string& text, std::string& problem)> read,
      std::function<void(const std::string& text, std::shared_ptr<T> reading)> onRead,
      const void* owner = nullptr) {
    return loadTextWithReader(
        std::move(url), std::move(form), std::move(options),
        [read = std::move(read)](const std::string& text, std::string& problem) -> Reading {
          return read(text, problem);
        },
        [onRead = std::move(onRead)](const std::string& text, Reading reading) {
          onRead(text, std::static_pointer_cast<T>(std::move(reading)));
        },
        owner);
  }

  // A cancelled request delivers nothing (its transfer may still run to its end).
  void cancel(RequestId id);
  void cancelOwner(const void* owner);
  // Requests whose result has not been delivered or cancelled yet.
  size_t pendingCount() const;

  // Delivers every result that has arrived; returns how many requests were settled (a failure
  // with nothing stored settles without a callback). Main thread. Before that it looks up, for
  // a few milliseconds, the stored copies of pictures asked for and starts their requests.
  size_t pump();
  // Starts every picture request still waiting for its lookup, then blocks until a result is
  // waiting to be delivered or the time is up; true if one is.
  bool waitForResult(std::chrono::milliseconds timeout);

  // Delivery during the frame.
  void afterFrame(Engine&) override { pump(); }
  // Makes the loader one of the engine's systems (once, however often called). The loader must
  // outlive the engine or be detached first.
  void attach(Engine& engine);
  void detach(Engine& engine);

  WebCache& cache();
  const WebLoaderSettings& settings() const;
  int64_t now() const;

  // The loader the game's services use: the one set for tests, else one opened on first use at
  // DataPaths::webCacheFile() with the "webLoader" limits of DataPaths::configFile().
  static WebLoader& global();
  // Not owned; null goes back to the game's own loader.
  static void setGlobal(WebLoader* loader);
  // Closes the game's own loader (its next global() opens one at the current paths).
  static void resetGlobal();

  // "a=1&b=x+y": keys and values percent-encoded, spaces as '+'.
  static std::string encodeForm(const WebForm& form);

 private:
  using Reading = std::shared_ptr<void>;  // the request's own, handed over whole
  using Reader = std::function<Reading(const std::string& text, std::string& problem)>;
  using ReadingCallback = std::function<void(const std::string& text, Reading reading)>;
  RequestId loadTextWithReader(std::string url, WebForm form, TextRequestOptions options,
                               Reader read, ReadingCallback onRead, const void* owner);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
