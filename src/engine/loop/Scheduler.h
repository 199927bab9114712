// Delayed calls of components (a named operation after a delay of game time) and the
// end-of-frame routines queued during a frame. Owned by the Engine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;

class Scheduler {
 public:
  Scheduler();

  void invoke(Component* owner, const char* name, double dueTime, std::function<void()> fn);
  void cancel(const Component* owner);
  // Pending calls of `owner` with that name (0 or more).
  int pendingCount(const Component* owner, const char* name = nullptr) const;
  // Runs, in due order, every call due by `now` that was pending when this pass began.
  void runDue(double now);

  void queueEndOfFrame(Component* owner, std::function<void()> routine);
  // Runs the routines queued so far, in queue order; ones queued meanwhile wait a frame.
  void runEndOfFrame();

  // Forgets everything of a destroyed component.
  void purge(const Component* owner);
  void clear();

 private:
  void purgeCalls(const Component* owner);

  struct Call {
    Component* owner;
    const char* name;
    double due;
    uint64_t sequence;
    std::function<void()> fn;
  };
  struct Routine {
    Component* owner;
    std::function<void()> fn;
  };
  std::vector<Call> calls_;
  std::vector<Routine> routines_;
  std::vector<Routine> running_;
  uint64_t nextSequence_ = 0;
};

}  // namespace engine
