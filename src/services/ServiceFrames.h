// Brings the local service implementations into the engine's frame: completions posted now run
// in a later frame, and timed things (the rewarded-video overlay) follow game time. The service
// managers attach it to their engine when they are created; tests may call frame() directly.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class Engine;
}

namespace services {

class ServiceFrames {
 public:
  static ServiceFrames& global();

  ServiceFrames();
  ~ServiceFrames();
  ServiceFrames(const ServiceFrames&) = delete;
  ServiceFrames& operator=(const ServiceFrames&) = delete;

  // Runs `fn` on the main thread in a later frame than the current one.
  void post(std::function<void()> fn);
  // Called every frame with the game clock (seconds) until it is removed; returns its id.
  int addTicker(std::function<void(double now)> tick);
  void removeTicker(int id);

  // Game time (seconds) of the last frame seen; 0 before the first.
  double now() const { return now_; }
  // One frame: the calls posted during the last frame, then the tickers.
  void frame(double gameTime);

  // Takes part in the engine's frames from now on; attaching twice has no extra effect.
  void attach(engine::Engine& engine);
  // Forgets everything posted and every ticker (tests).
  void clear();

 private:
  struct Ticker {
    int id;
    std::function<void(double)> tick;
  };
  class System;

  std::vector<std::function<void()>> posted_;  // during this frame: run in the next
  std::vector<std::function<void()>> due_;     // during the last frame: run in this one
  std::vector<Ticker> tickers_;
  std::vector<int> ticking_;  // ids of the tickers of the running frame
  System* system_;
  double now_ = 0;
  int nextTicker_ = 1;
};

}  // namespace services
