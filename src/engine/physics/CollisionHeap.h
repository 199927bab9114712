// The collision library's heap: its blocks come from free lists by size and go back to them,
// so that objects leaving and entering the world, pairs made and dropped, and tree nodes
// moved between the broadphase's trees reuse memory instead of asking the system each time.
// New blocks come from the global operator new (an allocation counter sees them).
#pragma once

#include <cstddef>

namespace engine {

class CollisionHeap {
 public:
  // Hands the collision library to this heap. Idempotent; must run before the library
  // allocates anything (the collision world does it first thing).
  static void install();
  // Makes blocks of `bytes` until at least `count` of that size exist, in use or free (load
  // time), so that the running game finds them on the free lists.
  static void reserve(size_t bytes, size_t count);
  // What the collision library calls: a block of at least `bytes`, aligned to `alignment`
  // (16 unless more is asked), and giving one back (null is ignored).
  static void* allocate(size_t bytes, int alignment);
  static void release(void* block);
};

}  // namespace engine
