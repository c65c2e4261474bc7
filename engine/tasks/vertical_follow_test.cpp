/*
 * Checks how positions sampled across the width become keys, and how keys become the text of the
 * crop expression. The key tests feed samples 0.5 seconds apart, and the case table compares whole
 * key lists, so a hold and both ends of a pan are pinned. The expression test starts from keys
 * written by hand, so it does not depend on the smoothing.
 */
#include "engine/tasks/vertical_follow.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using Positions = std::vector<std::optional<float>>;
using Keys = std::vector<FollowKey>;

Positions runs(std::initializer_list<std::pair<int, float>> parts) {
  Positions out;
  for (const auto& [n, p] : parts) out.insert(out.end(), static_cast<std::size_t>(n), p);
  return out;
}

TEST(FollowKeyframes, HoldsAndPans) {
  struct Case {
    const char* name;
    Positions positions;
    std::optional<Keys> keys;
  };
  const Case cases[] = {
      {"nothing known", Positions(8), std::nullopt},
      {"one place throughout", runs({{6, 0.4f}}), Keys{{0, 0.4f}}},
      {"a lasting move", runs({{6, 0.5f}, {6, 0.25f}}), Keys{{0, 0.5f}, {3.0f, 0.5f}, {3.0f + 0.6f, 0.25f}}},
      {"a one-sample spike is smoothed away", runs({{4, 0.5f}, {1, 0.9f}, {4, 0.5f}}), Keys{{0, 0.5f}}},
      {"0.07 from the current place is no move", runs({{4, 0.25f}, {4, 0.32f}}), Keys{{0, 0.25f}}},
      {"0.08 is a move", runs({{4, 0.25f}, {4, 0.33f}}), Keys{{0, 0.25f}, {2.0f, 0.25f}, {2.0f + 0.6f, 0.33f}}},
      // The pan ends after the next sample: the move back waits one sample.
      {"a move blocks the next sample", runs({{3, 0.2f}, {1, 0.5f}, {3, 0.8f}}),
       Keys{{0, 0.2f}, {1.5f, 0.2f}, {1.5f + 0.6f, 0.5f}, {2.5f, 0.5f}, {2.5f + 0.6f, 0.8f}}},
      {"out of range is clamped from its own sample on", Positions{std::nullopt, 1.3f, 1.3f, 1.3f},
       Keys{{0, 1.3f}, {0.5f, 1.3f}, {0.5f + 0.6f, 1.0f}}},
      {"below zero counts as zero", Positions{-0.2f, -0.2f, -0.2f}, Keys{{0, 0.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys compare as exact floats, so the table writes a pan's end as the sum 3.0f + 0.6f; a
    // rounded literal could differ in the last bit.
    EXPECT_EQ(follow_keyframes(c.positions, 0.5f), c.keys);
  }
}

TEST(FollowKeyframes, APathHoldsAtMost119Keys) {
  Positions zigzag;
  for (int i = 0; i < 600; ++i) zigzag.push_back((i / 2) % 2 == 0 ? 0.2f : 0.8f);
  auto keys = follow_keyframes(zigzag, 0.5f);
  ASSERT_TRUE(keys);
  // The first key plus two for each of 59 pans; the 299 changes in the zigzag would otherwise need
  // 599.
  EXPECT_EQ(keys->size(), 119U);
  for (std::size_t i = 1; i < keys->size(); ++i) EXPECT_LT((*keys)[i - 1].time, (*keys)[i].time);
}

TEST(FollowExpression, PiecesOfTheCropPath) {
  EXPECT_EQ(follow_x_expression({}), "0.5");
  EXPECT_EQ(follow_x_expression({{0, 0.4f}}), "lt(t,0.000)*0.4000+gte(t,0.000)*0.4000");
  // The gates are half-open, so one piece counts at any t. At 3.3 the pan gives 0.5 - 0.25 * 0.3 /
  // 0.6 = 0.375.
  EXPECT_EQ(follow_x_expression({{0, 0.5f}, {3.0f, 0.5f}, {3.0f + 0.6f, 0.25f}}),
            "lt(t,0.000)*0.5000+gte(t,3.600)*0.2500+gte(t,0.000)*lt(t,3.000)*(0.5000+(0.0000)*(t-0.000)/3.000)+"
            "gte(t,3.000)*lt(t,3.600)*(0.5000+(-0.2500)*(t-3.000)/0.600)");
}

}  // namespace
}  // namespace corvalith::engine
