#include "base/saturating.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvalith::base {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(Saturating, StopsAtTheEndTheResultRunsPast) {
  struct Case {
    std::int64_t a, b, sum, difference;
  };
  constexpr Case kCases[] = {
      {5, -7, -2, 12},
      {kMax, 1, kMax, kMax - 1},
      {kMax - 1, 1, kMax, kMax - 2},
      {kMin, -1, kMin, kMin + 1},
      {kMin, 1, kMin + 1, kMin},
      {kMax, kMin, -1, kMax},
      {kMin, kMax, -1, kMin},
      {-1, kMax, kMax - 1, kMin},
      {0, kMin, kMin, kMax},
      {kMax, kMax, kMax, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(add_saturating(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(sub_saturating(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

TEST(Saturating, CountsStopAtTheirLargestValue) {
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(add_saturating(std::uint64_t{2}, std::uint64_t{3}), 5U);
  EXPECT_EQ(add_saturating(kTop - 1, std::uint64_t{1}), kTop);
  EXPECT_EQ(add_saturating(kTop - 1, std::uint64_t{2}), kTop);
  EXPECT_EQ(add_saturating(kTop, kTop), kTop);
}

}  // namespace
}  // namespace corvalith::base
