/*
 * Feeds hand-made samples to the stall watch, the upload fit and the stage drop tracker and checks
 * what each reports. The watch and tracker tests carry one history object through successive
 * calls, so an expectation depends on the samples given before it and the calls can't be
 * reordered. Time is a plain number in the sample, so no test waits on a clock. The upload fit
 * keeps no history, and its cases stand alone.
 */
#include "core/show/stream_checks.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

// stall_check stays false here, so a test of the zero-bytes check must switch it on itself.
OutputSample at(std::int64_t ms, std::uint64_t bytes, std::uint64_t dropped = 0,
                std::vector<DestinationCounter> destinations = {}) {
  return {.destinations = std::move(destinations), .now_ms = ms, .bytes_sent = bytes, .sender_dropped = dropped};
}

TEST(OutputStallWatch, StartsOverWhenCountersRunBackwards) {
  OutputStallWatch w;
  EXPECT_FALSE(watch_output_stall(w, at(1000, 500)));
  EXPECT_FALSE(watch_output_stall(w, at(900, 600, 5))) << "time went back";
  EXPECT_FALSE(w.cause);
  // Measured from the sample at 900, not the one at 1000: 1,000 bytes are 8,000 bits in 1 ms, and
  // the drops went from 5 to 6.
  const auto r = watch_output_stall(w, at(901, 1600, 6));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->cause, "sender dropping packets");
  EXPECT_EQ(r->sender_kbps, 8000U) << "1,000 bytes in 1 ms";
  EXPECT_EQ(r->dropped_delta, 1U);
}

TEST(OutputStallWatch, KeepsTheWorstCauseOfItsWindow) {
  OutputStallWatch w;
  (void)watch_output_stall(w, at(0, 100));
  ASSERT_TRUE(watch_output_stall(w, at(1000, 200, 1)));  // reported at once, window opens
  EXPECT_FALSE(watch_output_stall(w, at(2000, 300, 2)));
  EXPECT_FALSE(watch_output_stall(w, at(3000, 400, 2, {{"yt", 4, true}})))
      << "falling behind doesn't replace dropping";
  // The byte count stays at 400, as in the sample before, which makes this a stall once the check
  // is on.
  auto stalled = at(4000, 400, 2);
  stalled.stall_check = true;
  EXPECT_FALSE(watch_output_stall(w, stalled));
  EXPECT_FALSE(watch_output_stall(w, at(4999, 500, 2))) << "4,999 ms after the report";
  const auto r = watch_output_stall(w, at(6000, 600, 2));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->cause, "output stalled (0 bytes sent)");
  // One drop at 2000 plus a lag of 4 at 3000. The drop at 1000 was already told and isn't counted
  // again.
  EXPECT_EQ(r->dropped_delta, 5U) << "the drops and the lag of the whole window";
}

TEST(OutputStallWatch, NoStallFromAStreamThatNeverSent) {
  OutputStallWatch w;
  (void)watch_output_stall(w, at(0, 0));
  // The bytes are unchanged here too, but at zero: an output that hasn't begun isn't a stalled
  // one.
  auto s = at(1000, 0);
  s.stall_check = true;
  EXPECT_FALSE(watch_output_stall(w, s));
}

TEST(UploadFit, SaysHowTheNeedFitsTheUpload) {
  struct Case {
    std::uint32_t need;
    std::uint32_t upload;
    bool measured;
    std::string_view status;
  };
  // The edges of each status: 85 % of the upload is already tight, exactly 100 % is still tight,
  // and one more exceeds it.
  constexpr Case kCases[] = {
      {8500, 10000, true, "tight_upload"},  {8499, 10000, true, "within_upload"},
      {10000, 10000, true, "tight_upload"}, {10001, 10000, true, "exceeds_upload"},
      {100, 0, true, "no_upload_check"},    {100, 10000, false, "no_upload_check"},
  };
  for (const auto& c : kCases) {
    UploadFitInput in;
    // With no destinations listed, the need comes from the bitrate.
    in.bitrate_kbps = c.need;
    in.measured_upload_kbps = c.upload;
    if (c.measured) in.measured_by = "twitch";
    const auto fit = classify_upload_fit(std::move(in));
    EXPECT_EQ(fit.upload_status, c.status) << c.need << " of " << c.upload;
    EXPECT_EQ(fit.destinations_text, "none");
  }
  UploadFitInput in;
  in.destinations = {{"main", 6000, 12}, {"yt", 2500, 1}};
  // The total must stay at the maximum; a wrapping addition of the 13 destination drops would give
  // 12.
  in.sender_dropped_total = std::numeric_limits<std::uint64_t>::max();
  const auto fit = classify_upload_fit(std::move(in));
  EXPECT_EQ(fit.destinations_text, "main:6000kbps/drop=12, yt:2500kbps/drop=1");
  EXPECT_EQ(fit.need_kbps, 8500U);
  EXPECT_EQ(fit.dropped_total, std::numeric_limits<std::uint64_t>::max());
}

TEST(StageDrops, ReadTheSplitCountersOrTheLaggedFrames) {
  auto stats = json::parse_value(R"({"engine":{"lagged":10}})");
  EXPECT_EQ(stage_drop_sample(0, *stats, 0).render_missed, 10U);
  // Once a split counter is present, the lagged frames no longer stand in for the render count.
  stats = json::parse_value(R"({"engine":{"lagged":10,"missed_encode":4},"stream":{"dropped":3}})");
  const auto s = stage_drop_sample(5, *stats, 7);
  EXPECT_EQ(s.render_missed, 0U);
  EXPECT_EQ(s.encode_missed, 4U);
  EXPECT_EQ(s.stream_dropped, 3U);
  EXPECT_EQ(s.platform_dropped, 7U);
}

TEST(StageDrops, ToldAtOnceThenAtMostEveryTenSeconds) {
  StageDropTracker t;
  EXPECT_FALSE(track_stage_drops(t, {.now_ms = 0}));
  const auto first = track_stage_drops(t, {.now_ms = 2000, .render_missed = 2, .stream_dropped = 1});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->why, "render + network");
  EXPECT_FALSE(track_stage_drops(t, {.now_ms = 4000, .render_missed = 3, .stream_dropped = 1}));
  // Exactly 10,000 ms after the first report is late enough. The skipped frames count as encode,
  // and the unchanged stream drops leave network out.
  const auto later = track_stage_drops(t, {.now_ms = 12000, .render_missed = 3, .encoder_skipped = 2, .stream_dropped = 1});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->why, "render + encode");
  EXPECT_EQ(later->render_missed, 1U) << "gathered since the last report";
  EXPECT_FALSE(track_stage_drops(t, {.now_ms = 13000})) << "a restart starts over";
  EXPECT_TRUE(track_stage_drops(t, {.now_ms = 14000, .platform_dropped = 1})) << "then told at once";
}

}  // namespace
}  // namespace corvalith::core
