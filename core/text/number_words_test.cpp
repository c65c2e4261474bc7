#include "core/text/number_words.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(NumberWords, CountWords) {
  EXPECT_EQ(format_count_words(1, "point", "points"), "1 point");
  EXPECT_EQ(format_count_words(0, "point", "points"), "0 points");
  EXPECT_EQ(format_count_words(2, "point", "points"), "2 points");
}

TEST(NumberWords, Thousands) {
  EXPECT_EQ(format_thousands_unsigned(0), "0");
  EXPECT_EQ(format_thousands_unsigned(999), "999");
  EXPECT_EQ(format_thousands_unsigned(1000), "1,000");
  EXPECT_EQ(format_thousands_unsigned(100000), "100,000");
  EXPECT_EQ(format_thousands_unsigned(18446744073709551615ull), "18,446,744,073,709,551,615");
  EXPECT_EQ(format_thousands(1234567), "1,234,567");
  EXPECT_EQ(format_thousands(-1000), "-1,000");
  EXPECT_EQ(format_thousands(INT64_MIN), "-9,223,372,036,854,775,808");
}

TEST(NumberWords, CompactNumbers) {
  struct Case {
    std::uint64_t n;
    const char* want;
  };
  const Case cases[] = {{0, "0"},          {999, "999"},        {1000, "1K"},
                        {1500, "1.5K"},     {1999, "1.9K"},      {999'999, "999.9K"},
                        {1'000'000, "1M"},  {12'345'678, "12.3M"}, {2'500'000'000, "2.5B"},
                        {18446744073709551615ULL, "18446744T"}};
  for (const auto& c : cases) EXPECT_EQ(format_compact_number(c.n), c.want) << c.n;
}

TEST(NumberWords, CountsAndDurations) {
  EXPECT_EQ(format_count_noun(1, " points "), "1 point");
  EXPECT_EQ(format_count_noun(1, "boss"), "1 boss");
  EXPECT_EQ(format_count_noun(1, "s"), "1 s");
  EXPECT_EQ(format_count_noun(2500, "points"), "2,500 points");
  EXPECT_EQ(format_count_words(1, "sub", "subs"), "1 sub");
  EXPECT_EQ(format_count_words(0, "sub", "subs"), "0 subs");
  struct Case { std::int64_t ms; std::string_view want; };
  constexpr std::int64_t kMin = 60'000, kHour = 60 * kMin, kDay = 24 * kHour;
  const Case kCases[] = {
      {-5, "less than a minute"},
      {59'999, "less than a minute"},
      {60'000, "1 minute"},
      {90 * kMin, "1 hour, 30 minutes"},
      {2 * kHour, "2 hours"},
      {kDay + kHour, "1 day, 1 hour"},
      {30 * kDay, "1 month"},
      {41 * kDay, "1 month, 11 days"},
      {365 * kDay, "1 year"},
      {400 * kDay, "1 year, 1 month"},
      {394 * kDay, "1 year"},
  };
  for (const auto& c : kCases) EXPECT_EQ(format_duration_words(c.ms), c.want) << c.ms;
}

}  // namespace
}  // namespace corvalith::core
