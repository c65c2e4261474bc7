/*
 * Checks the disk row and the OBS warnings right at their thresholds. The samples are changed step
 * by step and reused, so a later expectation depends on the fields set before it.
 */
#include <gtest/gtest.h>

#include "core/show/health_advice.hpp"

namespace corvalith::core {
namespace {

// Shortens each warning to "key:level" in the order it was added, so comparing the lists also
// checks that order.
std::vector<std::string> keys(const ObsHealthView& v) {
  std::vector<std::string> out;
  for (const auto& w : v.warnings) out.push_back(w.key + ":" + w.level);
  return out;
}

TEST(HealthAdvice, DiskRow) {
  EXPECT_EQ(disk_space_advice(std::nullopt, 5),
            (ChecklistRow{"disk", "Disk space", ChecklistStatus::Skip, "Studio isn't started: free space unknown.", {}}));
  const ChecklistRow low = disk_space_advice(600, 5);
  EXPECT_EQ(low.status, ChecklistStatus::Fail);
  EXPECT_EQ(low.detail, "1 GB free: recordings and replays will fail.");
  EXPECT_EQ(low.fix, (ChecklistFix{"Free up space", "#/studio/golive"}));
  EXPECT_EQ(disk_space_advice(1'600, 2),
            (ChecklistRow{"disk", "Disk space", ChecklistStatus::Warn, "2 GB free, less than your 2 GB minimum.", {}}));
  EXPECT_EQ(disk_space_advice(10'240, 2).detail, "10 GB free where recordings go.");
}

TEST(HealthAdvice, Obs) {
  ObsStatsSample first;
  first.streaming = true;
  first.dropped = 10;
  first.sent_total = 1'000;
  // 10 of 1000 frames is exactly 1%, where the warning starts; 50 of 1000 below is exactly 5%,
  // where it becomes an error.
  EXPECT_EQ(keys(obs_health_advice(std::nullopt, first)), std::vector<std::string>{"dropped:warn"});
  EXPECT_EQ(obs_health_advice(std::nullopt, first).warnings[0].message, "1.0% of frames dropped on the way to the platform.");
  first.dropped = 50;
  EXPECT_EQ(keys(obs_health_advice(std::nullopt, first)), std::vector<std::string>{"dropped:error"});

  // Counters that went back after a restart count as they are.
  ObsStatsSample prev;
  prev.at = 0;
  prev.streaming = true;
  prev.dropped = 900;
  prev.sent_total = 90'000;
  prev.output_bytes = 1'000'000;
  // Copying prev leaves the counters not set below unchanged, so their differences are zero. The
  // dropped and sent counts are lower than before and are taken as they stand: 1 of 1000 is 0.1%.
  ObsStatsSample cur = prev;
  cur.at = 10'000;
  cur.dropped = 1;
  cur.sent_total = 1'000;
  cur.output_bytes = 1'000'000 + 7'500'000;
  const ObsHealthView v = obs_health_advice(prev, cur);
  EXPECT_DOUBLE_EQ(v.dropped_pct, 0.1);
  EXPECT_EQ(v.bitrate_kbps, 6'000u);

  // The encoder warning needs a previous sample that was streaming too.
  cur.target_fps = 60;
  cur.sent_total = 100;  // far fewer than 60 fps for 10 s
  cur.dropped = 0;
  // 50 skipped of 1000 is 5%, hence the error level. Only 100 frames were sent, against the 540
  // that would count as keeping up.
  cur.output_skipped = 50;
  cur.output_total = 1'000;
  EXPECT_EQ(keys(obs_health_advice(prev, cur)), std::vector<std::string>{"encoder:error"});
  ObsStatsSample idle_prev = prev;
  idle_prev.streaming = false;
  // With an idle previous sample there is no streaming interval to measure, so the same counters
  // give no encoder warning.
  EXPECT_TRUE(keys(obs_health_advice(idle_prev, cur)).empty());

  // This sample is not streaming, which shows that the CPU, disk and reconnecting warnings do not
  // depend on it.
  ObsStatsSample machine;
  machine.cpu = 90;
  machine.disk_free_mb = 5'119;
  EXPECT_EQ(keys(obs_health_advice(std::nullopt, machine)), (std::vector<std::string>{"cpu:warn", "disk:warn"}));
  machine.cpu = 89.9;
  machine.disk_free_mb = 1'000;
  EXPECT_EQ(keys(obs_health_advice(std::nullopt, machine)), std::vector<std::string>{"disk:error"});
  machine.disk_free_mb = 0;
  machine.reconnecting = true;
  EXPECT_EQ(keys(obs_health_advice(std::nullopt, machine)), std::vector<std::string>{"reconnecting:error"});
}

}  // namespace
}  // namespace corvalith::core
