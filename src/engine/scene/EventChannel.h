// A typed event one component raises and a few others listen to, so that, say, the runner's
// physics tells the HUD and the sound what happened without calling them. Listeners subscribe
// once (in start) and leave in onDestroy; raising calls them at once, in subscription order,
// and allocates nothing: the listener slots are fixed.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

// The one log line of a subscribe that found no free slot.
void reportFullEventChannel(size_t slots);

template <class Payload, size_t kSlots = 4>
class EventChannel {
 public:
  // `Method` of `listener` hears every raise until unsubscribe(listener). A listener already
  // subscribed is not added twice; false (and one log line) when every slot is taken.
  template <auto Method, class T>
  bool subscribe(T* listener) {
    for (size_t i = 0; i < count_; ++i)
      if (slots_[i].listener == listener && slots_[i].call == &callMethod<Method, T>) return true;
    if (count_ == kSlots) {
      reportFullEventChannel(kSlots);
      return false;
    }
    slots_[count_++] = {listener, &callMethod<Method, T>};
    return true;
  }

  // Drops every subscription of `listener`; unknown listeners are ignored.
  void unsubscribe(const void* listener) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
      if (slots_[i].listener != listener) slots_[kept++] = slots_[i];
    for (size_t i = kept; i < count_; ++i) slots_[i] = {};
    count_ = kept;
  }

  void raise(const Payload& payload) const {
    for (size_t i = 0; i < count_; ++i) slots_[i].call(slots_[i].listener, payload);
  }

  size_t listenerCount() const { return count_; }

 private:
  struct Slot {
    void* listener = nullptr;
    void (*call)(void*, const Payload&) = nullptr;
  };

  template <auto Method, class T>
  static void callMethod(void* listener, const Payload& payload) {
    (static_cast<T*>(listener)->*Method)(payload);
  }

  std::array<Slot, kSlots> slots_{};
  size_t count_ = 0;
};

}  // namespace engine
