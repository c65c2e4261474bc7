/*
 * Feeds the statistics fixed times instead of a real clock and checks the figures and the report
 * line that come out. The table is shared by the whole process, so each test first takes a
 * snapshot and drops it to clear what ran before.
 */
#include "ziroraraz/frame_stages/frame_stages.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// The pointer leads into the snapshot and is good only while that lives; null means the stage had
// no samples.
const StageSummary* find(const FrameStageSnapshot& s, std::string_view name) {
  for (const auto& x : s.stages) {
    if (x.name == name) return &x;
  }
  return nullptr;
}

TEST(FrameStages, MarksRollIntoSamplesAndSnapshotsReset) {
  (void)take_stage_snapshot();
  std::uint64_t clock = 1'000'000;
  mark_stage(clock, FrameStage::Draw, 2'000'000);  // 1 ms
  mark_stage(clock, FrameStage::Draw, 3'500'000);  // 1.5 ms more, same frame
  EXPECT_EQ(clock, 3'500'000U);
  // The two marks become a single sample of 2.5 ms, the first of 600.
  roll_frame_stages();
  // Total gets one 0 from the roll above, then 88 samples of 10 ms and 511 of 1 ms. The latest 512
  // hold just one 10 ms sample, so rank 507 is 1 ms while the maximum stays 10.
  for (int i = 0; i < 599; ++i) {
    add_stage_since(0, FrameStage::Total, i < 88 ? 10'000'000 : 1'000'000);
    roll_frame_stages();
  }
  record_stage_sample(FrameStage::Preview, 2'000'000);
  count_forced_gpu_wait();
  const auto snap = take_stage_snapshot();
  const auto* draw = find(snap, "draw");
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->count, 600U);
  EXPECT_FLOAT_EQ(draw->max_ms, 2.5F);
  EXPECT_NEAR(draw->mean_ms, 2.5 / 600, 1e-6);  // frames that never marked it add zeros
  const auto* total = find(snap, "total");
  EXPECT_NEAR(total->mean_ms, (88 * 10.0 + 511 * 1.0) / 600, 1e-4);
  EXPECT_FLOAT_EQ(total->p99_ms, 1.0F);  // the window holds the latest 512 only
  EXPECT_FLOAT_EQ(total->max_ms, 10.0F);
  EXPECT_EQ(snap.forced_gpu_waits, 1U);
  EXPECT_EQ(find(snap, "preview")->count, 1U);

  const auto report = format_stage_report(snap.stages, snap.forced_gpu_waits);
  // The 2.5 ms sample has left the window, so the percentile is 0.0, and the mean of about 0.004
  // also prints as 0.0; the maximum alone still shows it.
  EXPECT_NE(report.find("draw=0.0/0.0/2.5 "), std::string::npos);
  EXPECT_NE(report.find("preview=2.0/2.0/2.0(n=1) "), std::string::npos);
  EXPECT_EQ(report.find("lock="), std::string::npos);  // its largest sample is below 0.05 ms
  EXPECT_TRUE(report.ends_with("forced_gpu_waits=1"));

  const auto again = take_stage_snapshot();
  EXPECT_TRUE(again.stages.empty());
  EXPECT_EQ(format_stage_report(again.stages, again.forced_gpu_waits), "forced_gpu_waits=0");
}

TEST(FrameStages, PercentileIndex) {
  (void)take_stage_snapshot();
  for (int i = 1; i <= 100; ++i) record_stage_sample(FrameStage::PreviewPresent, static_cast<std::uint64_t>(i) * 1'000'000);
  const auto snap = take_stage_snapshot();
  EXPECT_FLOAT_EQ(find(snap, "preview_present")->p99_ms, 99.0F);  // n = 100: index 98
}

}  // namespace
}  // namespace corvalith::ziroraraz
