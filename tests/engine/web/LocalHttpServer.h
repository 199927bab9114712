// The local HTTP server of the web loader and more-apps tests, on cpp-httplib: 127.0.0.1 on
// an ephemeral port, answers by path, records what it was asked, can hold an answer until the
// test releases it (to choose the order in which answers arrive) and can answer late.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_web {

class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;  // without the query
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  struct Response {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Answer only after this long (or when the server stops), to play a slow server.
    std::chrono::milliseconds delay{0};
  };
  using Handler = std::function<Response(const Request&)>;

  LocalHttpServer() {
    auto serve = [this](const httplib::Request& in, httplib::Response& out) { answer(in, out); };
    server_.Get(".*", serve);
    server_.Post(".*", serve);
    // One request a connection: a kept-alive connection holds a worker that stop() must wait for.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    // Bound and listening already: connections wait in the queue until the loop accepts.
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // The server's stop() does nothing until its loop has marked itself running, and a test
    // that never connects would then leave the loop in accept() for ever: wait for the mark.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool running() const { return port_ > 0 && !stopping_; }
  int port() const { return port_; }
  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Answers requests to `path` (any method).
  void on(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }
  void on(const std::string& path, Response fixed) {
    on(path, [fixed](const Request&) { return fixed; });
  }

  // Requests to `path` wait, once read, until release(path).
  void hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
  }
  void release(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      held_.erase(path);
    }
    changed_.notify_all();
  }
  // Waits (up to the timeout) until `n` requests to `path` have been read.
  bool waitForRequests(const std::string& path, size_t n,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return countLocked(path) >= n; });
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return countLocked(path);
  }

  // Closes the port; held and delayed answers are cut short.
  void stop() {
    if (stopping_.exchange(true)) return;
    changed_.notify_all();
    server_.stop();
    if (listener_.joinable()) listener_.join();
  }

 private:
  size_t countLocked(const std::string& path) const {
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const Request& r) { return r.path == path; }));
  }

  void answer(const httplib::Request& in, httplib::Response& out) {
    Request r{in.method, in.path, in.body, {}};
    for (const auto& [name, value] : in.headers) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      r.headers[lower] = value;
    }
    Handler handler;
    {
      std::unique_lock lock(mutex_);
      requests_.push_back(r);
      changed_.notify_all();
      changed_.wait(lock, [&] { return stopping_ || !held_.count(r.path); });
      if (stopping_) return;
      if (auto it = handlers_.find(r.path); it != handlers_.end()) handler = it->second;
    }
    Response res;
    if (handler) {
      res = handler(r);
    } else {
      res.status = 404;
      res.body = "not found";
    }
    if (res.delay.count() > 0) {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, res.delay, [&] { return stopping_.load(); })) return;
    }
    out.status = res.status;
    for (const auto& [name, value] : res.headers) out.set_header(name, value);
    out.set_content(res.body, res.contentType);
  }

  httplib::Server server_;
  int port_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Handler> handlers_;
  std::set<std::string> held_;
  std::vector<Request> requests_;
};

// An answer with a status, a content type and a body.
inline LocalHttpServer::Response reply(int status, std::string contentType, std::string body) {
  LocalHttpServer::Response r;
  r.status = status;
  r.contentType = std::move(contentType);
  r.body = std::move(body);
  return r;
}

// A PNG of `width` x `height` RGB pixels given row by row from the top, stored without
// compression (zlib "stored" blocks): a real picture file for download and decoding tests.
inline std::string pngFromRgb(int width, int height, const std::string& rgbRows) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto crc32 = [](const std::string& s, size_t from) {
    uint32_t c = 0xffffffffu;
    for (size_t i = from; i < s.size(); ++i) {
      c ^= static_cast<uint8_t>(s[i]);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out += type;
    out += data;
    put32(out, crc32(out, typeAt));
  };
  // Each row is preceded by filter type 0 (none).
  std::string raw;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw += rgbRows.substr(static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  std::string z = "\x78\x01";
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? '\1' : '\0');
    z.push_back(static_cast<char>(n & 0xff));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xff));
    z.push_back(static_cast<char>((~n >> 8) & 0xff));
    z += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (char ch : raw) {
    a = (a + static_cast<uint8_t>(ch)) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// A PNG of one colour.
inline std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::string rows;
  for (int i = 0; i < width * height; ++i) {
    rows.push_back(static_cast<char>(r));
    rows.push_back(static_cast<char>(g));
    rows.push_back(static_cast<char>(b));
  }
  return pngFromRgb(width, height, rows);
}

}  // namespace testing_web
