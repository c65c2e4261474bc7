#include "ziroraraz/source/picture_feed.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// Pushed sound keeps its own rate and start time, only the 400 newest blocks wait
// for the pump, and a feed made without sound takes none.
TEST(ExternalFeed, PushedSoundWaitsForThePumpNewestFirstKept) {
  auto feed = std::make_shared<ExternalFeed>(true);
  ASSERT_TRUE(feed->has_sound());
  auto pull = feed->sound_pull();
  ASSERT_TRUE(pull);
  for (std::uint64_t i = 0; i < kPushedSoundMostBlocks + 5; ++i) {
    feed->push_input_sound({static_cast<float>(i), static_cast<float>(i)}, 44'100, 1'000 + i);
  }
  feed->push_input_sound({}, 44'100, 7);  // nothing to hear
  const auto blocks = pull();
  ASSERT_EQ(blocks.size(), kPushedSoundMostBlocks);
  EXPECT_EQ(blocks.front().samples, (std::vector<float>{5.0F, 5.0F})) << "the oldest went first";
  EXPECT_EQ(blocks.front().time_ns, 1'005U);
  EXPECT_EQ(blocks.back().rate, 44'100U);
  EXPECT_EQ(blocks.back().channels, 2U);
  EXPECT_TRUE(pull().empty()) << "a pull takes what waited";

  ExternalFeed silent;
  EXPECT_FALSE(silent.has_sound());
  EXPECT_FALSE(silent.sound_pull());
  silent.push_input_sound({0.5F, 0.5F}, 48'000, 1);

  feed->push_input_sound({1.0F, 1.0F}, 48'000, 1);
  feed.reset();
  EXPECT_TRUE(pull().empty()) << "the pump's pull lets go with the feed";
}

}  // namespace
}  // namespace corvalith::ziroraraz
