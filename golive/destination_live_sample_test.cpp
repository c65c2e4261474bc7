/*
 * Writes one status after another through a status writer and compares the sample read back as a
 * whole, with a fixed time in place of the clock so the durations are exact.
 */
#include "golive/destination_live_sample.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

TEST(DestinationLiveSample, OnlyALiveDestinationCountsItsTimeAndEveryOneItsDrops) {
  constexpr std::uint64_t kNow = 1'700'000'000'000;
  struct Case {
    const char* name;
    DestinationState state;
    std::uint64_t since_ms, dropped;
    DestinationLiveSample want;
  };
  // Reconnecting for 90 seconds still gives 0 ms live but keeps its 17 drops. The two cases
  // stamped at or after kNow give 0 ms while staying live, which separates "just started" from
  // "not live".
  const Case cases[] = {
      {"live 1.5 s", destination_state::Live{}, kNow - 1500, 4, {"yt", 4, 1500, true}},
      {"reconnecting", destination_state::Reconnecting{.reason = "lost", .retry_in_ms = 2000, .attempt = 1},
       kNow - 90'000, 17, {"yt", 17, 0, false}},
      {"live, the clock stepped back", destination_state::Live{}, kNow + 250, 0, {"yt", 0, 0, true}},
      {"live since now", destination_state::Live{}, kNow, 0, {"yt", 0, 0, true}},
      {"failed", destination_state::Failed{.reason = "refused", .refused = true}, 0, 9, {"yt", 9, 0, false}},
  };
  for (const auto& c : cases) {
    // A new status pair per case, so nothing is carried over from the case before.
    auto [writer, reader] = new_destination_status();
    writer.modify([&](DestinationStatus& s) {
      s.state = c.state;
      s.since_ms = c.since_ms;
      s.dropped = c.dropped;
    });
    EXPECT_EQ(destination_live_sample("yt", reader, kNow), c.want) << c.name;
  }
}

}  // namespace
}  // namespace corvalith::golive
