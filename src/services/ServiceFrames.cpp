// Posted calls change hands once per frame, so a call posted during frame N (even by a call
// running in frame()) runs in frame N + 1.
#include "services/ServiceFrames.h"

#include <algorithm>

#include "engine/loop/Engine.h"

namespace services {

class ServiceFrames::System : public engine::EngineSystem {
 public:
  explicit System(ServiceFrames& owner) : owner_(owner) {}
  // After the frame hooks and the due delayed calls, with the frame's game time.
  void render(engine::Engine& engine) override { owner_.frame(engine.clock().timeExact()); }

 private:
  ServiceFrames& owner_;
};

ServiceFrames& ServiceFrames::global() {
  static ServiceFrames instance;
  return instance;
}

ServiceFrames::ServiceFrames() : system_(new System(*this)) {
  posted_.reserve(16);
  due_.reserve(16);
  tickers_.reserve(4);
  ticking_.reserve(4);
}

ServiceFrames::~ServiceFrames() {
  delete system_;
}

void ServiceFrames::post(std::function<void()> fn) {
  posted_.push_back(std::move(fn));
}

int ServiceFrames::addTicker(std::function<void(double)> tick) {
  tickers_.push_back(Ticker{nextTicker_, std::move(tick)});
  return nextTicker_++;
}

void ServiceFrames::removeTicker(int id) {
  tickers_.erase(std::remove_if(tickers_.begin(), tickers_.end(),
                                [id](const Ticker& t) { return t.id == id; }),
                 tickers_.end());
}

void ServiceFrames::frame(double gameTime) {
  now_ = gameTime;
  // Only calls posted before this frame run now; the ones posted during it (also by the calls
  // below) move up and run in the next frame.
  for (size_t i = 0; i < due_.size(); ++i) due_[i]();
  due_.clear();
  due_.swap(posted_);
  // A tick may remove tickers (its own included); walk a copy.
  ticking_.clear();
  for (const Ticker& t : tickers_) ticking_.push_back(t.id);
  for (int id : ticking_) {
    auto it = std::find_if(tickers_.begin(), tickers_.end(),
                           [id](const Ticker& live) { return live.id == id; });
    if (it == tickers_.end()) continue;
    // Copied out: the tick may add or remove tickers, which moves the list.
    std::function<void(double)> tick = it->tick;
    tick(gameTime);
  }
}

void ServiceFrames::attach(engine::Engine& engine) {
  engine.removeSystem(system_);
  engine.addSystem(system_);
}

void ServiceFrames::clear() {
  posted_.clear();
  due_.clear();
  tickers_.clear();
}

}  // namespace services
