// Size classes of 32 bytes to 64 kB, each a singly linked free list threaded through the free
// blocks; bigger blocks (triangle trees built at load) go straight to the aligned operator new.
// Every block carries a 16-byte header before the 16-byte aligned payload: its class, or -1 for a
// big one. Blocks are never given back to the system.
#include "engine/physics/CollisionHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

namespace engine {

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kAlignment = 16;
constexpr int kClasses = 12;  // 32, 64, ..., 65536 bytes of payload
constexpr size_t kSmallest = 32;

struct FreeBlock {
  FreeBlock* next;
};

struct Heap {
  std::mutex lock;
  std::array<FreeBlock*, kClasses> free{};
  std::array<size_t, kClasses> madeOfClass{};
  bool installed = false;
};

Heap& heap() {
  static Heap* h = new Heap;  // never destroyed: blocks may be freed during static teardown
  return *h;
}

int classOf(size_t bytes) {
  size_t size = kSmallest;
  for (int c = 0; c < kClasses; ++c, size *= 2)
    if (bytes <= size) return c;
  return -1;
}

size_t classBytes(int c) {
  return kSmallest << c;
}

// A block's memory, 16-byte aligned on every platform (the browser build's operator new aligns
// to 8 only).
void* newBlock(size_t bytes) {
  return ::operator new(bytes, std::align_val_t(kAlignment));
}

// Header layout: the class as an int32 in the last 8 bytes before the payload.
void* payloadOf(void* base, int32_t cls) {
  auto* p = static_cast<unsigned char*>(base) + kHeader;
  *reinterpret_cast<int32_t*>(p - 8) = cls;
  return p;
}

}  // namespace

void* CollisionHeap::allocate(size_t size, int alignment) {
  if (static_cast<size_t>(alignment) > kAlignment) {
    // Over-aligned requests never happen in the collision library as built; honour them
    // anyway through the aligned operator new, with the alignment as the header.
    const size_t a = static_cast<size_t>(alignment);
    void* base = ::operator new(a + size, std::align_val_t(a));
    auto* p = static_cast<unsigned char*>(base) + a;
    *reinterpret_cast<int32_t*>(p - 8) = -2;
    *reinterpret_cast<int32_t*>(p - 4) = alignment;
    return p;
  }
  const int c = classOf(size);
  if (c < 0) return payloadOf(newBlock(kHeader + size), -1);
  {
    Heap& h = heap();
    std::lock_guard<std::mutex> guard(h.lock);
    if (FreeBlock* b = h.free[static_cast<size_t>(c)]) {
      h.free[static_cast<size_t>(c)] = b->next;
      return payloadOf(b, c);
    }
    ++h.madeOfClass[static_cast<size_t>(c)];
  }
  return payloadOf(newBlock(kHeader + classBytes(c)), c);
}

void CollisionHeap::release(void* payload) {
  if (!payload) return;
  auto* p = static_cast<unsigned char*>(payload);
  const int32_t c = *reinterpret_cast<int32_t*>(p - 8);
  if (c == -2) {
    const int32_t a = *reinterpret_cast<int32_t*>(p - 4);
    ::operator delete(p - a, std::align_val_t(static_cast<size_t>(a)));
    return;
  }
  void* base = p - kHeader;
  if (c < 0) {
    ::operator delete(base, std::align_val_t(kAlignment));
    return;
  }
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  auto* b = static_cast<FreeBlock*>(base);
  b->next = h.free[static_cast<size_t>(c)];
  h.free[static_cast<size_t>(c)] = b;
}

void CollisionHeap::install() {
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  if (h.installed) return;
  h.installed = true;
  btAlignedAllocSetCustomAligned(&CollisionHeap::allocate, &CollisionHeap::release);
}

void CollisionHeap::reserve(size_t bytes, size_t count) {
  const int c = classOf(bytes);
  if (c < 0) return;
  Heap& h = heap();
  std::lock_guard<std::mutex> guard(h.lock);
  for (size_t& made = h.madeOfClass[static_cast<size_t>(c)]; made < count; ++made) {
    auto* b = static_cast<FreeBlock*>(newBlock(kHeader + classBytes(c)));
    b->next = h.free[static_cast<size_t>(c)];
    h.free[static_cast<size_t>(c)] = b;
  }
}

}  // namespace engine
