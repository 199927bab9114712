// A signal one component raises and others hear: subscribers get a Subscription back (usually at
// start) and hear every raise while they keep it; dropping it, or destroying the component that
// holds it, ends the subscription even when the raising side has gone first. Raising allocates
// nothing, so a signal may be raised from per-frame code; subscribing may allocate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
  struct Handler {
    uint64_t id;
    bool live;  // false once its subscription has ended
    std::function<void(Args...)> call;
  };
  // Shared with the subscriptions, so that either side may go first.
  struct Handlers {
    std::vector<Handler> list;
    // Subscribed during a raise: joins the list when the raise is over, so that no handler
    // moves or goes while it may be running.
    std::vector<Handler> joining;
    uint64_t nextId = 1;
    int raising = 0;
    bool holes = false;  // some entry has ended and waits to be swept out

    void settle() {
      if (raising) return;
      if (holes) std::erase_if(list, [](const Handler& e) { return !e.live; });
      holes = false;
      for (Handler& h : joining)
        if (h.live) list.push_back(std::move(h));
      joining.clear();
    }
  };

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        end();
        handlers_ = std::move(other.handlers_);
        id_ = std::exchange(other.id_, 0);
      }
      return *this;
    }
    ~Subscription() { end(); }

    bool active() const { return handlers_ && id_ != 0; }
    // Stops hearing the signal; a raise under way skips this handler from now on.
    void end() {
      if (!handlers_) return;
      for (auto* list : {&handlers_->list, &handlers_->joining})
        for (Handler& h : *list)
          if (h.id == id_) h.live = false;
      handlers_->holes = true;
      handlers_->settle();
      handlers_.reset();
      id_ = 0;
    }

   private:
    friend class Signal;
    Subscription(std::shared_ptr<Handlers> handlers, uint64_t id)
        : handlers_(std::move(handlers)), id_(id) {}
    std::shared_ptr<Handlers> handlers_;
    uint64_t id_ = 0;
  };

  Signal() : handlers_(std::make_shared<Handlers>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // A handler added while the signal is being raised first hears the next raise.
  [[nodiscard]] Subscription subscribe(std::function<void(Args...)> call) {
    Handlers& h = *handlers_;
    const uint64_t id = h.nextId++;
    (h.raising ? h.joining : h.list).push_back(Handler{id, true, std::move(call)});
    return Subscription(handlers_, id);
  }

  // Calls every subscribed handler in the order they subscribed.
  void raise(Args... args) const {
    Handlers& h = *handlers_;
    // Keeps the handlers alive through a raise in which the raising side goes.
    const std::shared_ptr<Handlers> keep = handlers_;
    ++h.raising;
    for (const Handler& e : h.list)
      if (e.live) e.call(args...);
    --h.raising;
    h.settle();
  }

  // Handlers subscribed now.
  size_t size() const {
    size_t n = 0;
    for (auto* list : {&handlers_->list, &handlers_->joining})
      for (const Handler& h : *list)
        if (h.live) ++n;
    return n;
  }

 private:
  std::shared_ptr<Handlers> handlers_;
};

}  // namespace engine
