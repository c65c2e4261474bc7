/*
 * Checks the rules for a destination's status against fixed figures: when a new state resets the
 * time and rate, how the send rate is worked out, how retry waits grow, and which members reach
 * the JSON. Nothing sleeps: the tests move `since_ms` or a meter's `at` into the past instead.
 */
#include "golive/status_updates.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace ds = destination_state;

TEST(UpdateDestinationStatus, AnEqualStateKeepsSinceAndRateButStillWakesReaders) {
  auto [tx, rx] = new_destination_status();
  update_destination_status(tx, ds::Reconnecting{"timeout", 1500, 2});
  // 5 ms after 1970 can't be mistaken for now, so a `since_ms` that was wrongly reset would show.
  tx.modify([](DestinationStatus& s) {
    s.since_ms = 5;
    s.kbps = 900;
  });
  (void)rx.get();
  update_destination_status(tx, ds::Reconnecting{"timeout", 1500, 2});
  EXPECT_EQ(rx.get().since_ms, 5U);
  EXPECT_EQ(rx.get().kbps, 900U);

  update_destination_status(tx, ds::Reconnecting{"refused", 1500, 2});
  EXPECT_GT(rx.get().since_ms, 5U) << "another reason is another state";
  EXPECT_EQ(rx.get().kbps, 0U);
  // The detail counts in the comparison too: none and "y" make two different states.
  EXPECT_NE(DestinationState(ds::Failed{"x", std::nullopt, 1, false}),
            DestinationState(ds::Failed{"x", std::string("y"), 1, false}));
}

TEST(RefreshDestinationStats, RefreshesAtMostOnceASecondOverTheWholeSpan) {
  auto [tx, rx] = new_destination_status();
  const auto start = std::chrono::steady_clock::now();
  // 1,250,000 bytes × 8 over 2 s is 5,000 kbps; the leeway covers the time that passes before the
  // refresh.
  SendMeter meter{start - 2s, 0};
  refresh_destination_stats(tx, meter, 1'250'000);
  const auto s = rx.get();
  EXPECT_NEAR(s.kbps, 5000, 5);
  EXPECT_EQ(s.sent_bytes, 1'250'000U);
  EXPECT_EQ(meter.bytes, 1'250'000U);

  SendMeter early{std::chrono::steady_clock::now() - 600ms, 0};
  refresh_destination_stats(tx, early, 99'000'000);
  EXPECT_EQ(rx.get().sent_bytes, 1'250'000U) << "0.6 s: nothing";
  EXPECT_EQ(early.bytes, 0U);
  // The skipped call must leave the meter alone. Now 1.2 s back, it gives 150,000 × 8 / 1.2 s =
  // 1,000 kbps; had that call moved `at`, this one would be skipped as well.
  early.at -= 600ms;
  refresh_destination_stats(tx, early, 150'000);
  EXPECT_NEAR(rx.get().kbps, 1000, 5) << "150,000 bytes over the whole 1.2 s";
  // 100 − 500 in unsigned arithmetic would wrap to an enormous rate.
  SendMeter back{std::chrono::steady_clock::now() - 1s, 500};
  refresh_destination_stats(tx, back, 100);
  EXPECT_EQ(rx.get().kbps, 0U) << "a count that went back gives 0";
}

TEST(RetryDelay, DoublesFromTheFirstWaitWithinTwentyPercent) {
  struct Case {
    std::uint32_t attempt;
    RetryPolicy policy;
    std::chrono::nanoseconds wait;
  };
  const RetryPolicy normal{1s, 30s};
  // Attempt 0 waits like attempt 1. Attempt 6 would be 32 s and is cut to 30 s; attempts 9 and 100
  // both stop at 2^8. In the last case eight times the first wait overflows 64 bits, yet the
  // result must be the longest wait.
  const Case cases[] = {
      {0, normal, 1s},  {1, normal, 1s},   {3, normal, 4s},   {6, normal, 30s},
      {9, {1s, 1000s}, 256s}, {100, {1s, 1000s}, 256s}, {2, {10s, 3s}, 3s},
      {5, {0s, 30s}, 0s},
      {4, {std::chrono::nanoseconds(std::numeric_limits<std::int64_t>::max() / 4), 30s}, 30s},
  };
  for (const auto& c : cases) {
    // The factor is random, hence many draws; the 1 ns either way allows for rounding.
    for (int i = 0; i < 50; ++i) {
      const auto got = retry_delay(c.attempt, c.policy);
      EXPECT_GE(got.count(), static_cast<std::int64_t>(0.8 * static_cast<double>(c.wait.count())) - 1) << c.attempt;
      EXPECT_LE(got.count(), static_cast<std::int64_t>(1.2 * static_cast<double>(c.wait.count())) + 1) << c.attempt;
    }
  }
}

TEST(DestinationStatusJson, WritesTheStateMembersThenTheFigures) {
  // `sent_bytes` is set but must not appear in the text.
  DestinationStatus s{.via = "eth0", .state = ds::Paused{"upload", 77}, .dropped = 3, .sent_bytes = 9, .since_ms = 5,
                      .kbps = 12};
  EXPECT_EQ(json::value_to_text(destination_status_to_json(s)),
            R"({"dropped":3,"kbps":12,"reason":"upload","since_ms":5,"state":"paused","until_ms":77,"via":"eth0"})");
  s.state = ds::Failed{"no", std::nullopt, 2, true};
  EXPECT_EQ(json::value_to_text(destination_status_to_json(s)),
            R"({"attempts":2,"dropped":3,"kbps":12,"reason":"no","refused":true,"since_ms":5,"state":"failed","via":"eth0"})");
}

}  // namespace
}  // namespace corvalith::golive
