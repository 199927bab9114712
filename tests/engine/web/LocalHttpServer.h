// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the web loader and more-apps
// tests: answers by path, records what it was asked, can hold an answer until the test
// releases it (to choose the order in which answers arrive) and can answer late. One request
// per connection. Started by the constructor, stopped by stop() or the destructor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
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
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0) {
      ::close(listenFd_);
      listenFd_ = -1;
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool running() const { return listenFd_ >= 0 && !stopping_; }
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
    if (acceptor_.joinable()) acceptor_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
  }

 private:
  size_t countLocked(const std::string& path) const {
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const Request& r) { return r.path == path; }));
  }

  void acceptLoop() {
    while (!stopping_) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  // Reads one request; false when the peer went away or sent nonsense.
  bool readRequest(int fd, Request& r) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
      if (stopping_ || std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
      if (headerEnd == std::string::npos) {
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd == std::string::npos) continue;
        size_t lineEnd = data.find("\r\n");
        const std::string requestLine = data.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        const size_t sp2 = requestLine.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
        r.method = requestLine.substr(0, sp1);
        std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        r.path = target.substr(0, target.find('?'));
        size_t at = lineEnd + 2;
        while (at < headerEnd) {
          size_t end = data.find("\r\n", at);
          std::string line = data.substr(at, end - at);
          at = end + 2;
          const size_t colon = line.find(':');
          if (colon == std::string::npos) continue;
          std::string name = line.substr(0, colon);
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          std::string value = line.substr(colon + 1);
          while (!value.empty() && value.front() == ' ') value.erase(value.begin());
          r.headers[name] = value;
        }
        if (auto it = r.headers.find("content-length"); it != r.headers.end())
          contentLength = std::stoul(it->second);
      }
    }
    r.body = data.substr(headerEnd + 4, contentLength);
    return true;
  }

  void serve(int fd) {
    Request r;
    if (!readRequest(fd, r)) return;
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
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " Status\r\n";
    out += "Content-Type: " + res.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += res.body;
    size_t sent = 0;
    while (sent < out.size()) {
      const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the socket closes.
    char sink[256];
    pollfd p{fd, POLLIN, 0};
    while (!stopping_ && ::poll(&p, 1, 200) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {
    }
  }

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Handler> handlers_;
  std::set<std::string> held_;
  std::vector<Request> requests_;
  std::vector<std::thread> workers_;
};

// An answer with a status, a content type and a body.
inline LocalHttpServer::Response reply(int status, std::string contentType, std::string body) {
  LocalHttpServer::Response r;
  r.status = status;
  r.contentType = std::move(contentType);
  r.body = std::move(body);
  return r;
}

// A tiny uncompressed BMP of one colour: a real picture file for download tests.
inline std::string solidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  const uint32_t fileBytes = 54 + pixelBytes;
  std::string f(fileBytes, '\0');
  auto put16 = [&](size_t at, uint16_t v) {
    f[at] = static_cast<char>(v & 0xff);
    f[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, fileBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixelBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * rowBytes + x * 3);
      f[at] = static_cast<char>(b);
      f[at + 1] = static_cast<char>(g);
      f[at + 2] = static_cast<char>(r);
    }
  }
  return f;
}

}  // namespace testing_web
