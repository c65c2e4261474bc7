// The encoder rebuild policy: waits of 1, 2 and 5 s, five failures in five minutes
// give the output up, and failures older than the window no longer count.
#include "ziroraraz/encode/output_failures.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kSecond = 1'000'000'000;

TEST(OutputFailures, WaitsGrowThenTheOutputIsGivenUp) {
  OutputFailures f;
  const std::uint64_t t0 = 10 * kSecond;
  const std::uint64_t waits[] = {1, 2, 5, 5};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto now = t0 + i * kSecond;
    EXPECT_FALSE(record_output_failure(f, 3, now, "the encoder died"));
    ASSERT_TRUE(f.retry_at);
    EXPECT_EQ(*f.retry_at, now + waits[i] * kSecond) << "failure " << i + 1;
  }
  EXPECT_EQ(record_output_failure(f, 3, t0 + 4 * kSecond, "the encoder died"),
            "it kept failing (5 times in 5 minutes): the encoder died");
  EXPECT_FALSE(f.retry_at);
}

TEST(OutputFailures, OnlyTheLastFiveMinutesCount) {
  OutputFailures f;
  const std::uint64_t t0 = kSecond;
  for (int i = 0; i < 3; ++i) (void)record_output_failure(f, 1, t0, "x");
  (void)record_output_failure(f, 1, t0 + 300 * kSecond, "x");
  EXPECT_EQ(f.failed_at.size(), 4U) << "a failure exactly 300 s old still counts";
  EXPECT_FALSE(record_output_failure(f, 1, t0 + 300 * kSecond + 1, "x")) << "the three oldest fell out";
  EXPECT_EQ(f.failed_at.size(), 2U);
  EXPECT_EQ(*f.retry_at, t0 + 300 * kSecond + 1 + 2 * kSecond);
}

}  // namespace
}  // namespace corvalith::ziroraraz
