// Signals: handlers hear raises in subscription order while their subscription lives, either
// side may go first, handlers may end or add subscriptions while a raise runs, and a raise
// allocates nothing.
#include "engine/scene/Signal.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/CountAllocations.h"

using testing_support::allocations;
using testing_support::counting;

namespace engine {
namespace {

TEST(Signal, HandlersHearEachRaiseInOrderUntilTheirSubscriptionEnds) {
  Signal<int> signal;
  // Who heard which raise (a pair, not a string: GCC 12 at -O3 warns wrongly on "a" + text).
  std::vector<std::pair<char, int>> heard;
  auto a = signal.subscribe([&](int v) { heard.emplace_back('a', v); });
  Signal<int>::Subscription b = signal.subscribe([&](int v) { heard.emplace_back('b', v); });
  {
    auto c = signal.subscribe([&](int v) { heard.emplace_back('c', v); });
    signal.raise(1);
  }  // c goes out of scope
  b.end();
  EXPECT_FALSE(b.active());
  signal.raise(2);
  // A moved subscription keeps hearing; the one it was moved from is empty.
  Signal<int>::Subscription moved = std::move(a);
  EXPECT_FALSE(a.active());
  signal.raise(3);
  EXPECT_EQ(heard,
            (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'c', 1}, {'a', 2}, {'a', 3}}));
  EXPECT_EQ(signal.size(), 1u);
}

TEST(Signal, EitherSideMayGoFirst) {
  int calls = 0;
  Signal<>::Subscription outlives;
  {
    Signal<> signal;
    outlives = signal.subscribe([&] { ++calls; });
    signal.raise();
  }
  EXPECT_TRUE(outlives.active());
  outlives.end();  // the signal has gone: nothing left to touch but its shared list
  EXPECT_EQ(calls, 1);
}

TEST(Signal, HandlersMayEndAndAddSubscriptionsWhileARaiseRuns) {
  Signal<> signal;
  std::vector<std::string> heard;
  Signal<>::Subscription first, second, added;
  first = signal.subscribe([&] {
    heard.push_back("first");
    first.end();   // ends itself while running
    second.end();  // and the one after it, which this raise then skips
    if (!added.active()) added = signal.subscribe([&] { heard.push_back("added"); });
  });
  second = signal.subscribe([&] { heard.push_back("second"); });
  signal.raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  signal.raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST(Signal, ARaiseAllocatesNothing) {
  Signal<int> signal;
  long sum = 0;
  std::vector<Signal<int>::Subscription> subs;
  // Captures big enough that a copy of the callable would go to the heap.
  for (int i = 0; i < 8; ++i) {
    const std::array<long, 8> weights{i, i, i, i, i, i, i, i};
    subs.push_back(signal.subscribe([&sum, weights](int v) { sum += weights[0] * v; }));
  }
  allocations = 0;
  counting = true;
  for (int v = 0; v < 100; ++v) signal.raise(v);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(sum, 28L * 4950);
}

}  // namespace
}  // namespace engine
