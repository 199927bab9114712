// The typed event channel: listeners hear raises in subscription order, a second subscription
// of the same listener adds nothing, leaving drops only that listener, and a full channel
// refuses one more with one log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/scene/EventChannel.h"

namespace engine {
namespace {

struct Listener {
  std::vector<std::string>* heard;
  std::string name;
  void hear(const int& value) { heard->push_back(name + std::to_string(value)); }
  void hearTwice(const int& value) { heard->push_back(name + std::to_string(value * 2)); }
};

TEST(EventChannel, ListenersHearInOrderUntilTheyLeave) {
  std::vector<std::string> heard;
  Listener a{&heard, "a"}, b{&heard, "b"};
  EventChannel<int> channel;
  channel.raise(0);  // nobody listens yet
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&a));
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&b));
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&a));  // already there
  EXPECT_TRUE(channel.subscribe<&Listener::hearTwice>(&a));
  channel.raise(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2"}));

  heard.clear();
  channel.unsubscribe(&a);
  channel.unsubscribe(&heard);  // never subscribed
  channel.raise(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"b3"}));
  EXPECT_EQ(channel.listenerCount(), 1u);
}

TEST(EventChannel, AFullChannelRefusesOneMoreAndSaysSo) {
  std::vector<std::string> heard;
  Listener l[3] = {{&heard, "x"}, {&heard, "y"}, {&heard, "z"}};
  EventChannel<int, 2> channel;
  CaptureLog log;
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&l[0]));
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&l[1]));
  EXPECT_FALSE(channel.subscribe<&Listener::hear>(&l[2]));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("all 2 listener slots are taken"), std::string::npos);
  channel.raise(5);
  EXPECT_EQ(heard, (std::vector<std::string>{"x5", "y5"}));

  // A slot freed by leaving can be taken again.
  channel.unsubscribe(&l[0]);
  EXPECT_TRUE(channel.subscribe<&Listener::hear>(&l[2]));
  heard.clear();
  channel.raise(6);
  EXPECT_EQ(heard, (std::vector<std::string>{"y6", "z6"}));
}

}  // namespace
}  // namespace engine
