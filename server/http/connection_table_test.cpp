#include "server/http/connection_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::server {
namespace {

TEST(ConnectionCaps, HalfTheDescriptorsAtMostAndHalfOfThatPerAddress) {
  struct Case {
    std::uint64_t descriptors;
    ConnectionCaps want;
  };
  const Case cases[] = {
      {1024, {512, 256}}, {524288, {4096, 2048}}, {UINT64_MAX, {4096, 2048}}, {3, {1, 1}}, {0, {1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(connection_caps(c.descriptors), c.want) << c.descriptors;
}

// Each place records its closing; `closed` lists them in order.
struct Places {
  explicit Places(ConnectionCaps caps) : table(std::make_shared<ConnectionTable>(caps)) {}

  // Admits a connection from `address` that waits at once; false when refused.
  bool open(const std::string& name, const std::string& address) {
    auto place = table->admit(address);
    if (!place) return false;
    EXPECT_TRUE(place->wait([this, name] { closed.push_back(name); }));
    held.emplace_back(name, std::move(place));
    return true;
  }
  ConnectionTable::Place& operator[](const std::string& name) {
    for (auto& [n, p] : held) {
      if (n == name) return *p;
    }
    throw std::out_of_range(name);
  }

  std::shared_ptr<ConnectionTable> table;
  std::vector<std::pair<std::string, std::unique_ptr<ConnectionTable::Place>>> held;
  std::vector<std::string> closed;
};

TEST(ConnectionTable, PastACapTheOldestWaitingConnectionMakesRoom) {
  Places p({3, 2});
  ASSERT_TRUE(p.open("a1", "A"));
  ASSERT_TRUE(p.open("b1", "B"));
  ASSERT_TRUE(p.open("a2", "A"));
  // A is at its own cap: its oldest waiting one goes, not B's older one.
  ASSERT_TRUE(p.open("a3", "A"));
  EXPECT_EQ(p.closed, (std::vector<std::string>{"a1"}));
  // The table is full: the oldest waiting of all goes.
  ASSERT_TRUE(p.open("c1", "C"));
  EXPECT_EQ(p.closed, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_EQ(p.table->open(), 3u);

  // Busy connections are never closed for room; with none waiting, a new one is refused.
  for (const char* name : {"a2", "a3", "c1"}) EXPECT_TRUE(p[name].work()) << name;
  EXPECT_FALSE(p.open("d1", "D"));
  EXPECT_FALSE(p.table->close_oldest_waiting());
  // One waits again: it is the one that goes.
  EXPECT_TRUE(p["a3"].wait([&p] { p.closed.push_back("a3 again"); }));
  ASSERT_TRUE(p.open("d1", "D"));
  EXPECT_EQ(p.closed.back(), "a3 again");
}

TEST(ConnectionTable, AClosedPlaceLearnsItAndLeavingFreesIt) {
  Places p({1, 1});
  auto fresh = p.table->admit("A");  // not waiting yet: nothing to call
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(p.open("a2", "A"));
  EXPECT_FALSE(fresh->wait([] { ADD_FAILURE() << "a place chosen before it waited is never called"; }));
  EXPECT_FALSE(fresh->work());
  EXPECT_TRUE(p.table->close_oldest_waiting());
  EXPECT_EQ(p.closed, (std::vector<std::string>{"a2"}));
  EXPECT_FALSE(p["a2"].work());
  EXPECT_EQ(p.table->open(), 0u);
  fresh.reset();
  p.held.clear();
  EXPECT_EQ(p.table->open(), 0u);
  // Leaving a busy place frees it as well.
  auto busy = p.table->admit("B");
  ASSERT_TRUE(busy && busy->work());
  EXPECT_FALSE(p.table->admit("B"));
  busy.reset();
  EXPECT_TRUE(p.table->admit("B"));
}

}  // namespace
}  // namespace corvalith::server
