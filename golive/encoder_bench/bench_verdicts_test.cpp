/*
 * Checks the benchmark's verdict, summary and preset rank against exact expected values. Each
 * candidate case starts from one passing measurement and changes at most one field, so the text
 * shows which rule that field trips. The summary checks reuse and alter a single BenchSummary, so
 * their order matters.
 */
#include "golive/encoder_bench/bench_verdicts.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// The budget at 60 fps is 1000 / 60 = 16.67 ms, so an 8 ms average leaves 52% headroom. Fields not
// named here keep their defaults: nothing skipped or lagged, and no CPU or GPU reading.
CandidateMeasure good() {
  return {.target_fps = 60, .frames = 200, .average_ms = 8, .p95_ms = 9, .max_ms = 10, .achieved_fps = 60};
}

TEST(BenchCandidateVerdict, TheFirstRuleThatAppliesDecides) {
  struct Case {
    void (*change)(CandidateMeasure&);
    std::string text;
    bool pass;
  };
  // Several rows sit on both sides of a limit: 2 lagged frames of 200 pass and 3 fail, 12.0 ms
  // passes and 12.1 fails, 85% CPU passes and 85.6% fails, printed as 86%.
  const Case cases[] = {
      {[](CandidateMeasure&) {}, "Held 60 fps at 8.0 ms/frame (52% headroom)", true},
      {[](CandidateMeasure& m) { m.frames = 9; }, "Too few frames measured (9).", false},
      {[](CandidateMeasure& m) { m.skipped = 3; }, "Encoder skipped 3 frames because it fell behind.", false},
      {[](CandidateMeasure& m) { m.lagged = 2; }, "Held 60 fps at 8.0 ms/frame (52% headroom)", true},
      {[](CandidateMeasure& m) { m.lagged = 3; }, "3 lagged frames missed the 60 fps deadline (16.7 ms).", false},
      {[](CandidateMeasure& m) { m.average_ms = 12.0; }, "Held 60 fps at 12.0 ms/frame (28% headroom)", true},
      {[](CandidateMeasure& m) { m.average_ms = 12.1; }, "12.1 ms/frame exceeds 12.0 ms headroom ceiling (27% headroom).", false},
      {[](CandidateMeasure& m) { m.cpu_pct = 85; }, "Held 60 fps at 8.0 ms/frame (52% headroom), 85% CPU", true},
      {[](CandidateMeasure& m) { m.cpu_pct = 85.6; }, "CPU load hit 86%, leaving too little room for games and scenes.", false},
      {[](CandidateMeasure& m) { m.gpu_pct = 90; }, "Held 60 fps at 8.0 ms/frame (52% headroom), 90% GPU", true},
      {[](CandidateMeasure& m) { m.achieved_fps = 57; }, "Achieved 57.0 fps, below the 60 fps target.", false},
  };
  for (const auto& c : cases) {
    CandidateMeasure m = good();
    c.change(m);
    const auto v = bench_candidate_verdict(m);
    EXPECT_EQ(v.text, c.text);
    EXPECT_EQ(v.pass, c.pass) << c.text;
  }
  // An exact comparison works because the budget is rounded to two decimals.
  EXPECT_EQ(bench_candidate_verdict(good()).budget_ms, 16.67);
}

TEST(BenchSummaryText, HeadUploadAndBitrateNote) {
  BenchSummary s{.target_fps = 60, .winner = BenchWinner{"x264 veryfast", 1920, 1080, 60, 9.0, 46.0, true},
                 .decision = BitrateDecision::CappedByPlatform, .stream_kbps = 6000, .capping_platform = "Twitch",
                 .upload_kbps = 20000, .platforms = 2};
  EXPECT_EQ(bench_summary_text(s), "x264 veryfast held 1080p60 at 9.0 ms/frame (46% headroom). 20.0 Mbps upload shared by "
                                   "2 platforms, capped bitrate at 6.0 Mbps for Twitch.");
  // The upload and platform count are still set, yet the expected text drops both once the
  // decision is None.
  s.decision = BitrateDecision::None;
  s.recording_kbps = 40000;
  EXPECT_EQ(bench_summary_text(s), "x264 veryfast held 1080p60 at 9.0 ms/frame (46% headroom). Local recording set to 40.0 Mbps.");
  EXPECT_EQ(bench_summary_text({.any_candidate = false}), "No encoder candidates were tested.");
  EXPECT_EQ(x264_preset_rank("VeryFast"), 3);
  EXPECT_EQ(x264_preset_rank("placebo"), 0);
}

}  // namespace
}  // namespace corvalith::golive
