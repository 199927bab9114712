// The collision library's heap: blocks of every size are aligned and whole, a block given back
// is the one handed out next for its size, and over-aligned or oversized requests work too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/physics/CollisionHeap.h"

namespace {

using engine::CollisionHeap;

bool alignedTo(const void* p, size_t alignment) {
  return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

TEST(CollisionHeap, BlocksOfEverySizeAreAlignedWholeAndReused) {
  // Within a size class, past its edge, the largest class and beyond it.
  for (size_t bytes : {size_t{1}, size_t{32}, size_t{33}, size_t{4096}, size_t{65536},
                       size_t{65537}, size_t{200000}}) {
    SCOPED_TRACE(bytes);
    void* a = CollisionHeap::allocate(bytes, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(alignedTo(a, 16));
    std::memset(a, 0xAB, bytes);  // the whole block is the caller's (the sanitizer checks)
    CollisionHeap::release(a);
    void* b = CollisionHeap::allocate(bytes, 16);
    if (bytes <= 65536) {
      EXPECT_EQ(b, a) << "a block given back is handed out again";
    }
    CollisionHeap::release(b);
  }
  CollisionHeap::release(nullptr);
}

TEST(CollisionHeap, OverAlignedRequestsKeepTheirAlignment) {
  for (int alignment : {32, 64, 128}) {
    void* p = CollisionHeap::allocate(100, alignment);
    EXPECT_TRUE(alignedTo(p, static_cast<size_t>(alignment))) << alignment;
    std::memset(p, 0, 100);
    CollisionHeap::release(p);
  }
}

}  // namespace
