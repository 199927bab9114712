// libcurl transfers on one background worker (a multi handle, so that several downloads run at
// once and finish in any order), the cache and the callbacks on the main thread. The worker
// never touches the cache or a callback: it only moves bytes and decodes pictures, so clearing
// the cache or cancelling a request needs no lock beyond the two queues. In the browser the
// transfers are the browser's fetch instead, whose answers arrive on the main thread between
// frames and join the same result queue; limits, checks and cache rules are the same.
#include "engine/platform/WebLoader.h"

#include "engine/loop/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#include <dlfcn.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "engine/platform/DataPaths.h"
#include "engine/platform/FileText.h"
#include "engine/platform/Log.h"
#include "engine/platform/Text.h"
#include "engine/platform/WebCache.h"
#include "engine/platform/WebLoaderPicture.h"

namespace engine {

namespace {

enum class Kind { Text, Picture };

// Where a delivered picture came from.
enum class Source { None, Download, FreshCopy, StoredCopy };

struct Job {
  WebLoader::RequestId id = 0;
  Kind kind = Kind::Text;
  std::string url;
  std::string postBody;
  // Pictures: a stored copy young enough to serve, and one kept for a failed download.
  std::optional<std::string> freshCopy;
  std::optional<std::string> storedCopy;
  // Texts: the request's check, run on the worker so that reading a large answer never holds
  // up a frame.
  std::function<std::string(const std::string&)> check;
  // Texts read for their user on the worker: the reader, and the stored copy (read at the
  // request) that stands in if the request fails.
  std::function<std::shared_ptr<void>(const std::string&, std::string&)> read;
  std::optional<std::string> storedText;
};

struct Result {
  WebLoader::RequestId id = 0;
  bool ok = false;
  std::string body;     // text, or the downloaded picture's bytes
  std::string problem;  // why the transfer or the decoding failed
  std::shared_ptr<const Picture> picture;
  Source source = Source::None;
  // Texts with a reader: what it made of the answer, and of the stored copy the job carried
  // (handed back so that the main thread can tell whether the copy changed meanwhile).
  std::shared_ptr<void> reading;
  std::shared_ptr<void> storedReading;
  std::optional<std::string> storedText;
};

struct Pending {
  WebLoader::RequestId id = 0;
  Kind kind = Kind::Text;
  const void* owner = nullptr;
  std::string url;
  std::string form;
  TextRequestOptions textOptions;
  PictureRequestOptions pictureOptions;
  WebLoader::PictureCallback onPicture;
  std::function<void(const std::string&, std::shared_ptr<void>)> onRead;
};

#ifndef __EMSCRIPTEN__
struct Transfer {
  Job job;
  CURL* easy = nullptr;
  std::string body;
  int64_t cap = 0;
  bool overflow = false;
  char error[CURL_ERROR_SIZE] = {};
};
#endif

#ifndef __EMSCRIPTEN__
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (static_cast<int64_t>(t->body.size() + n) > t->cap) {
    t->overflow = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->body.append(data, n);
  return n;
}
#endif

// Addresses and answers come from outside: keep them from breaking the log line.
std::string printable(std::string_view text, size_t maxLength = 200) {
  std::string out;
  for (char c : text) {
    if (out.size() >= maxLength) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 0x20 || byte == 0x7f) ? '?' : c;
  }
  return out;
}

#ifndef __EMSCRIPTEN__
// Transfers running at once; the rest wait their turn on the worker.
constexpr size_t kMaxTransfers = 16;
#endif
// Time a frame's delivery spends looking up stored pictures.
constexpr std::chrono::microseconds kLookupBudget{4000};

int64_t systemSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

#ifndef __EMSCRIPTEN__
// libcurl, loaded on the first use of the web: a run that never goes on the web (the
// headless game, most tests) does not pay for linking libcurl and the few dozen libraries
// behind it at every start. The functions the loader calls are named once here: X(name)
// stands for curl_<name>.
// clang-format off
#define GETAWAY_CURL_FUNCTIONS(X)                                                  \
  X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror)     \
  X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform)        \
  X(multi_info_read) X(multi_poll) X(multi_wakeup) X(multi_cleanup)
// clang-format on

struct CurlApi {
#define GETAWAY_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  GETAWAY_CURL_FUNCTIONS(GETAWAY_CURL_MEMBER)
#undef GETAWAY_CURL_MEMBER
};

// The loaded library's functions, or null with `problem` saying why there are none.
const CurlApi* loadCurl(std::string& problem) {
  static CurlApi api;
  static const CurlApi* loaded = nullptr;
  static std::string loadProblem;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl.so"})
      if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!library) {
      const char* why = dlerror();
      loadProblem = std::string("libcurl could not be loaded (") + (why ? why : "not found") + ")";
      return;
    }
    decltype(&::curl_global_init) globalInit = nullptr;
    const char* missing = nullptr;
    auto load = [&](auto& fn, const char* symbol) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, symbol));
      if (!fn) missing = symbol;
      return fn != nullptr;
    };
#define GETAWAY_CURL_LOAD(name) &&load(api.name, "curl_" #name)
    if (!(load(globalInit, "curl_global_init") GETAWAY_CURL_FUNCTIONS(GETAWAY_CURL_LOAD))) {
#undef GETAWAY_CURL_LOAD
      loadProblem = std::string("libcurl has no ") + missing;
      return;
    }
    globalInit(CURL_GLOBAL_DEFAULT);
    loaded = &api;
  });
  problem = loadProblem;
  return loaded;
}
#endif

}  // namespace

struct WebLoader::Impl {
  // Keeps the request's main-thread half and hands its transfer to the worker.
  RequestId submit(Pending p, Job job) {
    const RequestId id = p.id;
    pending.emplace(id, std::move(p));
    Job* one = &job;
    handOver(one, one + 1);
    return id;
  }
  // Queues the jobs for the worker, in order.
  void handOver(Job* first, Job* last) {
    if (first == last) return;
    bool wasIdle = false;
    {
      std::lock_guard lock(mutex);
      wasIdle = jobs.empty();
      for (Job* j = first; j != last; ++j) jobs.push_back(std::move(*j));
    }
#ifdef __EMSCRIPTEN__
    (void)wasIdle;  // the browser has no worker to wake
    startFetch();
#else
    // A worker with jobs queued is awake already; thousands of requests made in one frame
    // need one wake-up, not one system call each.
    if (wasIdle) wake();
#endif
  }
  // Looks up the stored copies of waiting pictures and hands their jobs to the worker: all of
  // them, or when `budget` is not zero as many as fit in it (at least one).
  void lookUpStored(std::chrono::microseconds budget);

  WebLoaderSettings settings;
  WallClock clock;
  std::unique_ptr<WebCache> cache;

  // Shared with the worker.
  std::mutex mutex;
  std::condition_variable resultArrived;
  std::deque<Job> jobs;
  std::deque<Result> results;
  bool stopping = false;
#ifdef __EMSCRIPTEN__
  struct Fetch;
  std::vector<Fetch*> fetching;  // in flight; cut loose from this loader when it goes
  void startFetch();
  void finishFetch(emscripten_fetch_t* fetch, bool transported);
#else
  // Worker only, until the first job that goes on the web loads libcurl.
  const CurlApi* curl = nullptr;  // null while not loaded, or when it cannot be
  bool curlTried = false;
  std::string curlProblem;  // why it cannot be, the answer to every transfer then
  // Set once by the worker, under the mutex: until then the worker waits on jobArrived.
  CURLM* multi = nullptr;
  std::condition_variable jobArrived;
  std::thread worker;
  void wake() {
    CURLM* m = nullptr;
    {
      std::lock_guard lock(mutex);
      m = multi;
    }
    if (m)
      curl->multi_wakeup(m);
    else
      jobArrived.notify_all();
  }
  // Answers the jobs that need no transfer until one does, then loads libcurl: true with that
  // job in `waiting`, false when the loader stops first.
  bool waitForTheWeb(std::deque<Job>& waiting);
#endif

  // Main thread only.
  // Pictures whose stored copy is still to be looked up, oldest first: a few milliseconds of
  // lookups a frame, so that thousands of stored icons asked for at once never stall one.
  struct Lookup {
    Job job;
    int64_t cacheLifeSeconds = 0;
  };
  std::deque<Lookup> lookups;
  std::vector<Job> lookedUp;
  // By id: thousands of icons settle in one frame, each found without a search.
  std::unordered_map<RequestId, Pending> pending;
  std::deque<Result> delivering;
  RequestId nextId = 1;
  bool pumping = false;

#ifndef __EMSCRIPTEN__
  void run();
  void begin(Job job, std::vector<Transfer*>& active);
  void finish(Transfer& t, CURLcode code);
#endif
  // Answers a job that needs no transfer (a fresh stored picture, an address that is not on
  // the web); false when it must be fetched.
  bool answerWithoutTransfer(Job& job);
  // A finished transfer: `problem` empty when bytes arrived with HTTP `status`.
  void complete(Job& job, std::string body, std::string problem, long status, bool overflow);
  void post(Result r) {
    {
      std::lock_guard lock(mutex);
      results.push_back(std::move(r));
    }
    resultArrived.notify_all();
  }
  void decodeInto(Result& r, const std::string& bytes, Source source) {
    auto picture = std::make_shared<Picture>();
    std::string problem;
    if (decodeWebPicture(bytes, *picture, problem, static_cast<int>(settings.maxPictureSide))) {
      r.picture = std::move(picture);
      r.source = source;
    } else if (r.problem.empty()) {
      r.problem = problem;
    }
  }
  // A picture job whose download failed: the stored copy, however old, or nothing.
  void finishPictureFromStore(Result& r, const Job& job) {
    if (job.storedCopy) decodeInto(r, *job.storedCopy, Source::StoredCopy);
  }
  // A failed text job with a reader: the stored copy read ahead, in case it stands in.
  static void finishTextFromStore(Result& r, Job& job) {
    if (!job.read || !job.storedText) return;
    std::string ignored;  // a copy that cannot be read is read again, and reported, by its user
    r.storedReading = job.read(*job.storedText, ignored);
    r.storedText = std::move(job.storedText);
  }
  void finishFromStore(Result& r, Job& job) {
    if (job.kind == Kind::Picture)
      finishPictureFromStore(r, job);
    else
      finishTextFromStore(r, job);
  }
  // False when the request was cancelled.
  bool deliver(Result& r);
};

#ifndef __EMSCRIPTEN__
bool WebLoader::Impl::waitForTheWeb(std::deque<Job>& waiting) {
  std::deque<Job> incoming;
  for (;;) {
    {
      std::unique_lock lock(mutex);
      jobArrived.wait(lock, [this] { return stopping || !jobs.empty(); });
      if (stopping) return false;
      incoming.swap(jobs);
    }
    for (Job& job : incoming) {
      if (answerWithoutTransfer(job)) continue;
      if (!curlTried) {
        curlTried = true;
        curl = loadCurl(curlProblem);
        if (curl) {
          CURLM* m = curl->multi_init();
          std::lock_guard lock(mutex);
          multi = m;  // from here on the main thread wakes the worker through libcurl
        } else {
          Log::print("web loader: ", curlProblem, "; nothing is fetched");
        }
      }
      if (multi) {
        waiting.push_back(std::move(job));
        continue;
      }
      Result r;
      r.id = job.id;
      r.problem = curlProblem.empty() ? "the transfer could not be started" : curlProblem;
      finishFromStore(r, job);
      post(std::move(r));
    }
    incoming.clear();
    if (multi) return true;
  }
}

void WebLoader::Impl::run() {
  // Transfers beyond kMaxTransfers wait here, in the order asked, until one ends: thousands
  // of icon downloads opened at once swamp the server and time out in its queue.
  std::deque<Job> waiting;
  if (!waitForTheWeb(waiting)) return;
  std::vector<Transfer*> active;
  std::deque<Job> incoming;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      incoming.swap(jobs);
    }
    while (!incoming.empty()) {
      Job job = std::move(incoming.front());
      incoming.pop_front();
      if (!answerWithoutTransfer(job)) waiting.push_back(std::move(job));
    }
    while (!waiting.empty() && active.size() < kMaxTransfers) {
      begin(std::move(waiting.front()), active);
      waiting.pop_front();
    }
    int running = 0;
    curl->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      const CURLcode code = msg->data.result;
      curl->multi_remove_handle(multi, msg->easy_handle);
      finish(*t, code);
      curl->easy_cleanup(t->easy);
      active.erase(std::remove(active.begin(), active.end(), t), active.end());
      delete t;
    }
    // No wait while a freed place can start a waiting transfer.
    const bool startMore = !waiting.empty() && active.size() < kMaxTransfers;
    curl->multi_poll(multi, nullptr, 0, startMore ? 0 : 250, nullptr);
  }
  for (Transfer* t : active) {
    curl->multi_remove_handle(multi, t->easy);
    curl->easy_cleanup(t->easy);
    delete t;
  }
}

void WebLoader::Impl::begin(Job job, std::vector<Transfer*>& active) {
  auto* t = new Transfer;
  t->job = std::move(job);
  t->cap = settings.maxResponseBytes;
  CURL* e = curl->easy_init();
  t->easy = e;
  curl->easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
  curl->easy_setopt(e, CURLOPT_PRIVATE, t);
  curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl->easy_setopt(e, CURLOPT_WRITEDATA, t);
  curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
  curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeoutMs));
  curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
  // Only the web: no file://, no other scheme, neither asked for nor reached by a redirect.
  curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
  curl->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
  curl->easy_setopt(e, CURLOPT_USERAGENT, "getaway");
  if (t->job.kind == Kind::Text) {
    curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                      static_cast<curl_off_t>(t->job.postBody.size()));
    curl->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t->job.postBody.c_str());
  }
  if (curl->multi_add_handle(multi, e) != CURLM_OK) {
    Result r;
    r.id = t->job.id;
    r.problem = "the transfer could not be started";
    finishFromStore(r, t->job);
    post(std::move(r));
    curl->easy_cleanup(e);
    delete t;
    return;
  }
  active.push_back(t);
}

void WebLoader::Impl::finish(Transfer& t, CURLcode code) {
  long status = 0;
  curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  std::string problem;
  if (code != CURLE_OK && code != CURLE_FILESIZE_EXCEEDED)
    problem = t.error[0] ? std::string(t.error) : std::string(curl->easy_strerror(code));
  complete(t.job, std::move(t.body), std::move(problem), status,
           t.overflow || code == CURLE_FILESIZE_EXCEEDED);
}
#endif

bool WebLoader::Impl::answerWithoutTransfer(Job& job) {
  if (job.kind == Kind::Picture && job.freshCopy) {
    Result r;
    r.id = job.id;
    decodeInto(r, *job.freshCopy, Source::FreshCopy);
    if (r.picture) {
      r.ok = true;
      post(std::move(r));
      return true;
    }
    // A damaged stored copy: fetch the picture afresh.
    job.freshCopy.reset();
  }
  if (!isWebAddress(job.url)) {
    Result r;
    r.id = job.id;
    r.problem = "only http:// and https:// addresses are fetched";
    finishFromStore(r, job);
    post(std::move(r));
    return true;
  }
  return false;
}

void WebLoader::Impl::complete(Job& job, std::string body, std::string problem, long status,
                               bool overflow) {
  Result r;
  r.id = job.id;
  if (overflow) {
    r.problem = "answer longer than " + std::to_string(settings.maxResponseBytes) + " bytes";
  } else if (!problem.empty()) {
    r.problem = std::move(problem);
  } else if (status < 200 || status > 299) {
    r.problem = "server answered HTTP " + std::to_string(status);
  } else {
    r.ok = true;
  }
  if (job.kind == Kind::Text) {
    if (r.ok && job.check) {
      if (std::string why = job.check(body); !why.empty()) {
        r.ok = false;
        r.problem = "unusable answer: " + why;
      }
    }
    if (r.ok && job.read) {
      std::string why;
      r.reading = job.read(body, why);
      if (!r.reading) {
        r.ok = false;
        r.problem = "unusable answer: " + why;
      }
    }
    if (r.ok)
      r.body = std::move(body);
    else
      finishTextFromStore(r, job);
  } else if (r.ok) {
    decodeInto(r, body, Source::Download);
    if (r.picture) {
      r.body = std::move(body);
    } else {
      r.ok = false;
      finishPictureFromStore(r, job);
    }
  } else {
    finishPictureFromStore(r, job);
  }
  post(std::move(r));
}

#ifdef __EMSCRIPTEN__
// One fetch in flight. The browser calls back on the main thread; a loader destroyed in the
// meantime has set `impl` to null, and the answer is dropped.
struct WebLoader::Impl::Fetch {
  Impl* impl = nullptr;
  Job job;
};

void WebLoader::Impl::startFetch() {
  std::deque<Job> incoming;
  incoming.swap(jobs);
  for (Job& job : incoming) {
    if (answerWithoutTransfer(job)) continue;
    auto* f = new Fetch{this, std::move(job)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, f->job.kind == Kind::Text ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings.totalTimeoutMs);
    static const char* kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded",
                                         nullptr};
    if (f->job.kind == Kind::Text) {
      attr.requestHeaders = kFormHeaders;
      attr.requestData = f->job.postBody.data();
      attr.requestDataSize = f->job.postBody.size();
    }
    attr.userData = f;
    attr.onsuccess = [](emscripten_fetch_t* fetch) {
      auto* f = static_cast<Fetch*>(fetch->userData);
      if (f->impl) f->impl->finishFetch(fetch, true);
      emscripten_fetch_close(fetch);
      delete f;
    };
    attr.onerror = [](emscripten_fetch_t* fetch) {
      auto* f = static_cast<Fetch*>(fetch->userData);
      if (f->impl) f->impl->finishFetch(fetch, false);
      emscripten_fetch_close(fetch);
      delete f;
    };
    fetching.push_back(f);
    emscripten_fetch(&attr, f->job.url.c_str());
  }
}

void WebLoader::Impl::finishFetch(emscripten_fetch_t* fetch, bool transported) {
  auto* f = static_cast<Fetch*>(fetch->userData);
  fetching.erase(std::remove(fetching.begin(), fetching.end(), f), fetching.end());
  const bool overflow = fetch->numBytes > static_cast<uint64_t>(settings.maxResponseBytes);
  std::string body;
  if (transported && !overflow && fetch->data) body.assign(fetch->data, fetch->numBytes);
  // The browser reports no reason; status 0 is a network failure, a refusal or a timeout.
  std::string problem;
  if (!transported && fetch->status == 0) problem = "the browser could not fetch it";
  complete(f->job, std::move(body), std::move(problem), fetch->status, overflow);
}
#endif

void WebLoader::Impl::lookUpStored(std::chrono::microseconds budget) {
  if (lookups.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  // One read transaction for the lot.
  cache->beginBatch();
  while (!lookups.empty()) {
    if (budget.count() > 0 && !lookedUp.empty() &&
        std::chrono::steady_clock::now() - start > budget)
      break;
    Lookup l = std::move(lookups.front());
    lookups.pop_front();
    if (!pending.count(l.job.id)) continue;  // cancelled meanwhile
    if (auto stored = cache->find("GET", l.job.url, "")) {
      // A fresh copy that does not decode would not stand in for a failed download either.
      if (clock() - stored->storedAt < l.cacheLifeSeconds)
        l.job.freshCopy = std::move(stored->body);
      else
        l.job.storedCopy = std::move(stored->body);
    }
    lookedUp.push_back(std::move(l.job));
  }
  cache->endBatch();
  handOver(lookedUp.data(), lookedUp.data() + lookedUp.size());
  lookedUp.clear();
}

bool WebLoader::Impl::deliver(Result& r) {
  auto it = pending.find(r.id);
  if (it == pending.end()) return false;  // cancelled
  Pending p = std::move(it->second);
  pending.erase(it);
  if (p.kind == Kind::Text) {
    if (r.ok) {
      if (p.textOptions.storeInCache) cache->store("POST", p.url, p.form, r.body, clock());
      if (p.onRead) p.onRead(r.body, std::move(r.reading));
      return true;
    }
    std::optional<WebCache::Entry> stored;
    if (p.textOptions.fallBackToCache) {
      stored = cache->find("POST", p.url, p.form);
      if (stored && clock() - stored->storedAt >= p.textOptions.cacheLifeSeconds) stored.reset();
    }
    if (!stored) {
      Log::print("Web request to ", printable(p.url), " failed: ", printable(r.problem),
                 "; nothing stored to use instead");
      return true;
    }
    Log::print("Web request to ", printable(p.url), " failed: ", printable(r.problem),
               "; using the answer stored ", clock() - stored->storedAt, " s ago");
    if (p.onRead) {
      // What the worker read stands only if the copy is still the one it was given.
      const bool sameCopy = r.storedText && *r.storedText == stored->body;
      p.onRead(stored->body, sameCopy ? std::move(r.storedReading) : nullptr);
    }
    return true;
  }
  switch (r.source) {
    case Source::Download:
      if (p.pictureOptions.storeInCache) cache->store("GET", p.url, "", r.body, clock());
      break;
    case Source::FreshCopy:
      break;
    case Source::StoredCopy:
      Log::print("Picture download from ", printable(p.url), " failed: ", printable(r.problem),
                 "; using the stored copy");
      break;
    case Source::None:
      Log::print("Picture download from ", printable(p.url), " failed: ", printable(r.problem),
                 "; no stored copy");
      return true;
  }
  if (p.onPicture) p.onPicture(std::move(r.picture));
  return true;
}

WebLoaderSettings WebLoaderSettings::fromJson(const nlohmann::json& object,
                                              const std::string& where) {
  WebLoaderSettings s;
  if (object.is_null()) return s;
  if (!object.is_object()) {
    Log::print(where, ": \"webLoader\" should be an object; using the default limits");
    return s;
  }
  struct Limit {
    const char* name;
    int64_t* value;
    int64_t min;
    int64_t max;
  };
  const Limit limits[] = {
      {"maxResponseBytes", &s.maxResponseBytes, 1, int64_t{1} << 32},
      {"connectTimeoutMs", &s.connectTimeoutMs, 1, 600000},
      {"totalTimeoutMs", &s.totalTimeoutMs, 1, 3600000},
      {"maxRedirects", &s.maxRedirects, 0, 50},
      {"maxPictureSide", &s.maxPictureSide, 1, 16384},
  };
  for (const Limit& l : limits) {
    auto it = object.find(l.name);
    if (it == object.end()) continue;
    if (!it->is_number_integer() || it->get<int64_t>() < l.min || it->get<int64_t>() > l.max) {
      Log::print(where, ": webLoader.", l.name, " should be a whole number from ", l.min, " to ",
                 l.max, "; keeping ", *l.value);
      continue;
    }
    *l.value = it->get<int64_t>();
  }
  return s;
}

WebLoader::WebLoader(std::filesystem::path cacheFile, WebLoaderSettings settings, WallClock clock)
    : impl_(std::make_unique<Impl>()) {
#ifndef __EMSCRIPTEN__
#endif
  impl_->settings = settings;
  impl_->clock = clock ? std::move(clock) : WallClock(systemSeconds);
  impl_->cache = std::make_unique<WebCache>(std::move(cacheFile));
  impl_->pending.reserve(64);
#ifndef __EMSCRIPTEN__
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
#endif
}

WebLoader::~WebLoader() {
#ifdef __EMSCRIPTEN__
  for (Impl::Fetch* f : impl_->fetching) f->impl = nullptr;
#else
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake();
  impl_->worker.join();
  if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
#endif
}

WebLoader::RequestId WebLoader::loadText(std::string url, WebForm form, TextRequestOptions options,
                                         TextCallback onText, const void* owner) {
  ReadingCallback onRead;
  if (onText)
    onRead = [onText = std::move(onText)](const std::string& text, Reading) { onText(text); };
  return loadTextWithReader(std::move(url), std::move(form), std::move(options), {},
                            std::move(onRead), owner);
}

WebLoader::RequestId WebLoader::loadTextWithReader(std::string url, WebForm form,
                                                   TextRequestOptions options, Reader read,
                                                   ReadingCallback onRead, const void* owner) {
  Pending p;
  p.id = impl_->nextId++;
  p.kind = Kind::Text;
  p.owner = owner;
  p.url = url;
  p.form = encodeForm(form);
  p.textOptions = std::move(options);
  p.onRead = std::move(onRead);
  Job job;
  job.id = p.id;
  job.kind = Kind::Text;
  job.url = std::move(url);
  job.postBody = p.form;
  job.check = std::move(p.textOptions.check);
  job.read = std::move(read);
  if (job.read && p.textOptions.fallBackToCache) {
    if (auto stored = impl_->cache->find("POST", p.url, p.form))
      job.storedText = std::move(stored->body);
  }
  return impl_->submit(std::move(p), std::move(job));
}

WebLoader::RequestId WebLoader::loadPicture(std::string url, PictureRequestOptions options,
                                            PictureCallback onPicture, const void* owner) {
  Pending p;
  p.id = impl_->nextId++;
  p.kind = Kind::Picture;
  p.owner = owner;
  p.url = url;
  p.pictureOptions = options;
  p.onPicture = std::move(onPicture);
  Job job;
  job.id = p.id;
  job.kind = Kind::Picture;
  job.url = std::move(url);
  if (!options.serveFromCache) return impl_->submit(std::move(p), std::move(job));
  // The stored copy is looked up at the next delivery.
  const RequestId id = p.id;
  impl_->pending.emplace(id, std::move(p));
  impl_->lookups.push_back({std::move(job), options.cacheLifeSeconds});
  return id;
}

void WebLoader::clearCache() {
  impl_->cache->clear();
}

void WebLoader::cancel(RequestId id) {
  impl_->pending.erase(id);
}

void WebLoader::cancelOwner(const void* owner) {
  std::erase_if(impl_->pending, [owner](const auto& entry) { return entry.second.owner == owner; });
}

size_t WebLoader::pendingCount() const {
  return impl_->pending.size();
}

size_t WebLoader::pump() {
  Impl& m = *impl_;
  if (m.pumping) return 0;  // a callback that pumps again would deliver out of order
  m.lookUpStored(kLookupBudget);
  {
    std::lock_guard lock(m.mutex);
    if (m.results.empty()) return 0;
    m.delivering.swap(m.results);
  }
  m.pumping = true;
  size_t delivered = 0;
  // One transaction for everything this pump stores: a synced write per icon would hold up
  // the frame for seconds when thousands arrive together.
  m.cache->beginBatch();
  while (!m.delivering.empty()) {
    Result r = std::move(m.delivering.front());
    m.delivering.pop_front();
    if (m.deliver(r)) ++delivered;
  }
  m.cache->endBatch();
  m.pumping = false;
  return delivered;
}

bool WebLoader::waitForResult(std::chrono::milliseconds timeout) {
  // Nothing would arrive for pictures still waiting for their lookup.
  impl_->lookUpStored(std::chrono::microseconds(0));
#ifdef __EMSCRIPTEN__
  // Answers arrive between frames, never while the main thread waits.
  (void)timeout;
  return !impl_->results.empty();
#endif
  std::unique_lock lock(impl_->mutex);
  return impl_->resultArrived.wait_for(lock, timeout, [this] { return !impl_->results.empty(); });
}

void WebLoader::attach(Engine& engine) {
  engine.removeSystem(this);
  engine.addSystem(this);
}

void WebLoader::detach(Engine& engine) {
  engine.removeSystem(this);
}

WebCache& WebLoader::cache() {
  return *impl_->cache;
}

const WebLoaderSettings& WebLoader::settings() const {
  return impl_->settings;
}

int64_t WebLoader::now() const {
  return impl_->clock();
}

std::string WebLoader::encodeForm(const WebForm& form) {
  static const char kHex[] = "0123456789ABCDEF";
  auto encode = [](std::string& out, std::string_view text) {
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
          b == '_' || b == '.' || b == '*') {
        out += c;
      } else if (b == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xf];
      }
    }
  };
  std::string out;
  for (const auto& [key, value] : form) {
    if (!out.empty()) out += '&';
    encode(out, key);
    out += '=';
    encode(out, value);
  }
  return out;
}

namespace {

WebLoader*& globalOverride() {
  static WebLoader* loader = nullptr;
  return loader;
}

std::unique_ptr<WebLoader>& ownLoader() {
  static std::unique_ptr<WebLoader> loader;
  return loader;
}

WebLoaderSettings settingsFromConfig() {
  const std::filesystem::path file = DataPaths::configFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::string text, problem;
  if (!readTextFile(file, text, problem)) {
    Log::print(file, ": ", problem, "; the web loader uses its default limits");
    return {};
  }
  nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    Log::print(file, ": not a JSON object; the web loader uses its default limits");
    return {};
  }
  auto it = config.find("webLoader");
  return it == config.end() ? WebLoaderSettings{} : WebLoaderSettings::fromJson(*it, file.string());
}

}  // namespace

WebLoader& WebLoader::global() {
  if (globalOverride()) return *globalOverride();
  if (!ownLoader())
    ownLoader() = std::make_unique<WebLoader>(DataPaths::webCacheFile(), settingsFromConfig());
  return *ownLoader();
}

void WebLoader::setGlobal(WebLoader* loader) {
  globalOverride() = loader;
}

void WebLoader::resetGlobal() {
  ownLoader().reset();
}

}  // namespace engine
