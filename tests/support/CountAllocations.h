// Replaces the global operator new and delete of a test program with ones that count heap
// allocations while `counting` is set. Include it from exactly one file of the program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
}  // namespace testing_support

// The replacements below pair malloc with free on purpose; the compiler cannot see that they
// replace the global pair as a whole.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (testing_support::counting) ++testing_support::allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
