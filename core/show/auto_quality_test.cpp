/*
 * Feeds auto_quality_step and auto_quality_observe hand-made snapshots at chosen times, and checks
 * the percent and problem time they leave behind. Each test passes one state from call to call, so
 * the order and times of the calls matter. The counters in the snapshots are cumulative: a rise
 * between two snapshots means trouble, an equal number means calm.
 */
#include "core/show/auto_quality.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

UploadSnapshot dropped(std::uint64_t n) {
  UploadSnapshot s;
  s.dropped = n;
  return s;
}

TEST(AutoQuality, StepsDownToTheFloor) {
  AutoQualityState st;
  EXPECT_FALSE(auto_quality_step(st, 0, dropped(0)));
  EXPECT_FALSE(auto_quality_step(st, 5000, dropped(5)));  // the first 10 s never change it
  std::vector<std::uint8_t> seen;
  std::uint64_t n = 10;
  // The drop count rises on all six ticks, 6 s apart. The first four give 85, 70, 55 and 40; those
  // at 34000 and 40000 return nothing because 40 is the floor.
  for (std::uint64_t t = 10000; t <= 40000; t += 6000) {
    if (auto q = auto_quality_step(st, t, dropped(n++))) seen.push_back(*q);
  }
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{85, 70, 55, 40}));
  EXPECT_EQ(st.quality_pct, 40);
}

TEST(AutoQuality, CloseProblemsAndRecovery) {
  AutoQualityState st;
  auto_quality_step(st, 0, dropped(0));
  EXPECT_EQ(auto_quality_step(st, 10000, dropped(1)), 85);
  EXPECT_FALSE(auto_quality_step(st, 13000, dropped(2)));  // 3 s later: only the problem time moves
  EXPECT_EQ(st.last_problem_at, 13000u);
  EXPECT_FALSE(auto_quality_step(st, 42999, dropped(2)));
  // 43000 is exactly 30 s after the problem at 13000, not after the change at 10000. The next rise
  // then waits 30 s from this change.
  EXPECT_EQ(auto_quality_step(st, 43000, dropped(2)), 95);
  EXPECT_FALSE(auto_quality_step(st, 72999, dropped(2)));
  EXPECT_EQ(auto_quality_step(st, 73000, dropped(2)), 100);  // not 105
  EXPECT_FALSE(auto_quality_step(st, 200000, dropped(2)));
}

TEST(AutoQuality, IdleNeverRaises) {
  AutoQualityState st;
  st.quality_pct = 70;
  UploadSnapshot idle;
  // A calm upload with nothing connected is no proof of room to spare, so 70 stays.
  idle.destinations = {{"a", 0, 0, false}};
  for (std::uint64_t t = 0; t <= 200000; t += 10000) EXPECT_FALSE(auto_quality_step(st, t, idle));
}

UploadSnapshot dests(std::vector<DestinationUpload> d) {
  UploadSnapshot s;
  s.destinations = std::move(d);
  return s;
}

TEST(AutoQuality, WhenTheUploadGotWorse) {
  auto prev = dests({{"a", 0, 20000, true}, {"b", 0, 20000, true}, {"c", 0, 20000, true}});
  EXPECT_FALSE(upload_got_worse(prev, dests({{"a", 0, 0, false}, {"b", 0, 21000, true}, {"c", 0, 21000, true}})));
  // One of three destinations going away was not enough above. Here b has also reconnected, shown
  // by its connected time falling from 20000 to 500.
  EXPECT_TRUE(upload_got_worse(prev, dests({{"a", 0, 0, false}, {"b", 0, 500, true}, {"c", 0, 21000, true}})));
  UploadSnapshot more_dropped = prev;
  more_dropped.dropped = 1;
  EXPECT_TRUE(upload_got_worse(prev, more_dropped));
  UploadSnapshot paused = prev;
  paused.paused = true;
  EXPECT_TRUE(upload_got_worse(prev, paused));
  // Connected for 10 s or less: not compared, even with lost packets.
  EXPECT_FALSE(upload_got_worse(dests({{"a", 0, 5000, true}}), dests({{"a", 9, 9999, true}})));
  // Exactly 10000 ms in the newer snapshot is enough for the lost packets to count.
  EXPECT_TRUE(upload_got_worse(dests({{"a", 0, 9000, true}}), dests({{"a", 9, 10000, true}})));
  // New or unknown destinations are not compared.
  EXPECT_FALSE(upload_got_worse(dests({{"a", 0, 20000, true}}), dests({{"z", 0, 0, false}})));
}

TEST(AutoQuality, ObservingKeepsTheProblemTime) {
  AutoQualityState st;
  auto_quality_observe(st, 0, dropped(0));
  auto_quality_observe(st, 9999, dropped(1));
  EXPECT_EQ(st.last_problem_at, 0u);
  auto_quality_observe(st, 20000, dropped(2));
  EXPECT_EQ(st.last_problem_at, 20000u);
  EXPECT_EQ(st.quality_pct, 100);
}

}  // namespace
}  // namespace corvalith::core
