/*
 * Checks the counter arithmetic by itself, then the stored change on a test database. The first
 * test is a table of inputs and wanted results; the others look at the row with SQL of their own,
 * so the returned value and the stored one are both covered.
 */
#include "store/tables/chat/counter_change.hpp"

#include <limits>
#include <thread>
#include <vector>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using Kind = CounterChange::Kind;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(NextCounterValue, AddsWithoutWrappingAndStaysInRange) {
  struct Case {
    std::int64_t current;
    CounterChange change;
    std::int64_t want;
  };
  // The kMax and kMin rows overflow 64 bits. Adding 0 to 5,000,000,000 shows that a current value
  // already out of range is pulled back to the limit.
  const Case cases[] = {
      {0, {Kind::add, 5}, 5},
      {999'999'998, {Kind::add, 5}, 1'000'000'000},
      {-999'999'999, {Kind::add, -3}, -1'000'000'000},
      {kMax, {Kind::add, 1}, 1'000'000'000},
      {kMin, {Kind::add, -1}, -1'000'000'000},
      {5'000'000'000, {Kind::add, 0}, 1'000'000'000},
      {7, {Kind::set, 2'000'000'000}, 1'000'000'000},
      {7, {Kind::set, -5'000'000'000}, -1'000'000'000},
      {5'000'000'000, {Kind::reset, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(next_counter_value(c.current, c.change), c.want) << c.current;
}

using CounterChangeTest = testing::StoreTest;

TEST_F(CounterChangeTest, AMissingCounterStartsAtZeroAndIsCreated) {
  EXPECT_EQ(change_counter(db(), "deaths", {Kind::add, 5}), 5);
  // A reset creates the row as well, although the counter already counts as 0 without one.
  EXPECT_EQ(change_counter(db(), "wins", {Kind::reset, 0}), 0);
  EXPECT_EQ(number("SELECT value FROM counters WHERE name = 'deaths'"), 5);
  EXPECT_EQ(number("SELECT COUNT(*) FROM counters WHERE name = 'wins'"), 1);
}

TEST_F(CounterChangeTest, AValueThatIsNotANumberFailsAndIsKept) {
  run("INSERT INTO counters(name, value) VALUES ('odd', 'many')");
  auto changed = change_counter(db(), "odd", {Kind::add, 1});
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().is<StoreError::Database>()) << to_text(changed.error());
  EXPECT_EQ(number("SELECT COUNT(*) FROM counters WHERE name = 'odd' AND value = 'many'"), 1);
}

TEST_F(CounterChangeTest, ChangesAtOnceAllCount) {
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // Only success is checked here, because the value returned depends on how the threads
      // interleave.
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(change_counter(db(), "hits", {Kind::add, 1}));
    });
  }
  for (auto& t : threads) t.join();
  // Four threads of 50 adds must give 200. If the read were outside the write transaction, two
  // threads could write the same next value and one add would be lost.
  EXPECT_EQ(number("SELECT value FROM counters WHERE name = 'hits'"), kThreads * kEach);
}

}  // namespace
}  // namespace corvalith::store
