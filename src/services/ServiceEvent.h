// A class-wide event of the service managers: a list of parameterless handlers, called in the
// order added. AdsManager raises OnCompleteRewardedAd and OnRewardedAdLoaded through it.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace services {

class ServiceEvent {
 public:
  // Returns the id that removes the handler again; ids are never reused.
  int add(std::function<void()> handler) {
    handlers_.push_back(Handler{nextId_, std::move(handler)});
    return nextId_++;
  }
  // False when no handler has that id.
  bool remove(int id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [id](const Handler& h) { return h.id == id; });
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }
  size_t size() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }

  // Calls every handler; one added or removed meanwhile counts from the next raise.
  void raise() const {
    std::vector<Handler> now = handlers_;
    for (const Handler& h : now)
      if (h.call) h.call();
  }

 private:
  struct Handler {
    int id;
    std::function<void()> call;
  };
  std::vector<Handler> handlers_;
  int nextId_ = 1;
};

}  // namespace services
