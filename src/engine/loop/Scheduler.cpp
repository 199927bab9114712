// Linear scans: a scene keeps a handful of pending calls, and the vectors keep their capacity
// so that a steady frame allocates nothing.
#include "engine/loop/Scheduler.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/HookGuard.h"

namespace engine {

Scheduler::Scheduler() {
  calls_.reserve(64);
  routines_.reserve(64);
  running_.reserve(64);
}

void Scheduler::invoke(Component* owner, const char* name, double dueTime,
                       std::function<void()> fn) {
  calls_.push_back(Call{owner, name, dueTime, nextSequence_++, std::move(fn)});
}

void Scheduler::cancel(const Component* owner) {
  purgeCalls(owner);
}

int Scheduler::pendingCount(const Component* owner, const char* name) const {
  int n = 0;
  for (const Call& c : calls_)
    if (c.owner == owner && (!name || std::strcmp(c.name, name) == 0)) ++n;
  return n;
}

void Scheduler::runDue(double now) {
  // Delays come in as float seconds; forgive their rounding so that a call due on a frame's
  // time runs in that frame.
  now += 1e-6;
  const uint64_t passStart = nextSequence_;
  for (;;) {
    size_t best = calls_.size();
    for (size_t i = 0; i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (c.sequence >= passStart || c.due > now) continue;
      if (best == calls_.size() || c.due < calls_[best].due ||
          (c.due == calls_[best].due && c.sequence < calls_[best].sequence))
        best = i;
    }
    if (best == calls_.size()) return;
    std::function<void()> fn = std::move(calls_[best].fn);
    Component* owner = calls_[best].owner;
    calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(best));
    guardHook(owner, "delayed call", fn);
  }
}

void Scheduler::queueEndOfFrame(Component* owner, std::function<void()> routine) {
  routines_.push_back(Routine{owner, std::move(routine)});
}

void Scheduler::runEndOfFrame() {
  running_.swap(routines_);
  for (size_t i = 0; i < running_.size(); ++i) {
    // A routine may destroy nothing now (destroys wait), but a purge may have emptied it.
    if (running_[i].fn) guardHook(running_[i].owner, "end-of-frame routine", running_[i].fn);
  }
  running_.clear();
}

void Scheduler::purge(const Component* owner) {
  purgeCalls(owner);
  auto sameOwner = [owner](const Routine& r) { return r.owner == owner; };
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), sameOwner), routines_.end());
  for (Routine& r : running_)
    if (r.owner == owner) r.fn = nullptr;
}

void Scheduler::purgeCalls(const Component* owner) {
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [owner](const Call& c) { return c.owner == owner; }),
               calls_.end());
}

void Scheduler::clear() {
  calls_.clear();
  routines_.clear();
  for (Routine& r : running_) r.fn = nullptr;
}

}  // namespace engine
