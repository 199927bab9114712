// The change counters of one scene's nodes and components: a transform clock whose ticks stamp
// every transform change, and epochs that grow when activity, a place in a tree or an enabled
// flag changes. Caches compare against them to know when to redo their work. Each scene keeps
// its own, so two engines in one process never disturb each other's bookkeeping; nodes outside
// any scene (templates, trees being copied) count on a shared set, and a tree that enters a
// scene is stamped afresh on the scene's counters.
#pragma once

#include <cstdint>

namespace engine {

struct SceneCounters {
  uint64_t transformClock = 0;
  uint64_t activityEpoch = 1;  // never 0, which marks a cache as empty
  uint64_t wakeEpoch = 1;
  uint64_t enabledEpoch = 0;
  uint64_t startableEpoch = 0;

  // The set of nodes and components that belong to no scene; nothing runs on them.
  static SceneCounters& detached();
};

}  // namespace engine
