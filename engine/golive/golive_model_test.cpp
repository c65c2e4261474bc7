/*
 * Checks the snapshot of running destinations: each status reader goes into `running`, the test
 * changes the statuses through the writers it keeps, and the samples must show those changes.
 */
#include "engine/golive/golive_model.hpp"

#include <gtest/gtest.h>

#include "golive/status_updates.hpp"

namespace corvalith::engine {
namespace {

TEST(DestinationLiveSamples, EveryRunningDestinationIsSampledAgainstOneClock) {
  GoLiveState state;
  EXPECT_TRUE(collect_destination_live_samples(state).empty());
  std::vector<golive::StatusWriter> writers;
  for (std::string id : {"twitch", "kick"}) {
    auto [writer, reader] = golive::new_destination_status();
    state.running.update([&](auto& running) { running[id] = RunningDestination{.status = reader}; });
    writers.push_back(std::move(writer));
  }
  golive::update_destination_status(writers[0], golive::destination_state::Live{});
  writers[1].modify([](golive::DestinationStatus& s) { s.dropped = 12; });
  const auto before = golive::unix_ms_now();
  const auto samples = collect_destination_live_samples(state);
  ASSERT_EQ(samples.size(), 2U);
  // Samples follow the map's id order, not the order of insertion: kick comes first although
  // twitch was added first.
  EXPECT_EQ(samples[0], (golive::DestinationLiveSample{"kick", 12, 0, false}));
  EXPECT_EQ(samples[1].destination_id, "twitch");
  EXPECT_TRUE(samples[1].is_live);
  // Live since the update, a moment before the snapshot's clock reading.
  EXPECT_LE(samples[1].live_for_ms, golive::unix_ms_now() - writers[0].get().since_ms);
  // Start plus live time gives back the snapshot's clock reading: live since 1000 for 5 ms means
  // 1005, which can't precede `before`.
  EXPECT_GE(samples[1].live_for_ms + writers[0].get().since_ms, before);
}

}  // namespace
}  // namespace corvalith::engine
