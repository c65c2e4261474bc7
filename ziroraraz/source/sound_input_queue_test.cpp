/*
 * Checks the stamps, the bound and the poisoned state, passing clock readings in by hand so that
 * the expected times are exact.
 */
#include "ziroraraz/source/sound_input_queue.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

std::vector<SoundBlock> burst(std::size_t n, std::size_t floats = 2048) {
  std::vector<SoundBlock> out(n);
  for (auto& b : out) b.samples.assign(floats, 0.0F);
  return out;
}

TEST(SoundInputQueue, StampsBurstsBackToBackEndingNow) {
  SoundInputQueue q;
  queue_sound_input(q, burst(3), 10'000'000'000ULL);
  ASSERT_EQ(q.ring.size(), 3U);
  // 1024 frames are cut to 21,333,333 ns by whole-number division; three times that is 63,999,999,
  // hence the final 1.
  EXPECT_EQ(q.ring[0].arrival, 9'936'000'001ULL);
  EXPECT_EQ(q.ring[1].arrival, 9'957'333'334ULL);
  EXPECT_EQ(q.ring[2].arrival, 9'978'666'667ULL);
}

TEST(SoundInputQueue, OddCountsEarlyTimesAndTheBound) {
  SoundInputQueue q;
  // An odd float count: 2047 / 2 counts as 1023 whole frames.
  queue_sound_input(q, burst(1, 2047), 10'000'000'000ULL);
  EXPECT_EQ(q.ring[0].arrival, 10'000'000'000ULL - 1023ULL * 1'000'000'000ULL / 48'000ULL);
  SoundInputQueue early;
  queue_sound_input(early, burst(2), 30'000'000ULL);
  // Two blocks reach back 42,666,666 ns, past the clock's zero, so the stamp stops at 0.
  EXPECT_EQ(early.ring[0].arrival, 0U);
  EXPECT_EQ(early.ring[1].arrival, 30'000'000ULL - 21'333'333ULL);

  SoundInputQueue full;
  queue_sound_input(full, burst(500), 20'000'000'000ULL);
  // Three more blocks push out indices 0 to 2, which leaves this one in front.
  const auto fourth = full.ring[3].arrival;
  queue_sound_input(full, burst(3), 30'000'000'000ULL);
  EXPECT_EQ(full.ring.size(), 500U);
  EXPECT_EQ(full.ring.front().arrival, fourth);
  EXPECT_EQ(full.received.load(), 503U);
}

TEST(SoundInputQueue, APoisonedQueueDropsButCounts) {
  SoundInputQueue q;
  q.poisoned = true;
  queue_sound_input(q, burst(2), 5'000'000'000ULL);
  EXPECT_TRUE(q.ring.empty());
  EXPECT_EQ(q.received.load(), 2U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
