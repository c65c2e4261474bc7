// The frame loop on a clock moved by hand: frames at the canvas rate, late wake-ups
// counted, a stalled or failing source isolated.
#include "ziroraraz/engine/frame/frame_loop.hpp"

#include <gtest/gtest.h>


#include "base/testing/log_capture.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::ManualClock;
using testing::TestRenderer;

// Whole nanoseconds, 33,333,333, so thirty periods come to 999,999,990 and end just inside one
// second.
constexpr std::uint64_t kPeriod30 = 1'000'000'000ULL / 30;

// Delivers a picture on the first `count` asks, then nothing (a stalled capture);
// throws on ask number `throw_at`.
class ScriptedFeed final : public PictureFeed {
 public:
  // Asks are counted from 1, so the default of -1 matches none and the feed doesn't throw.
  ScriptedFeed(int count, int throw_at = -1) : count_(count), throw_at_(throw_at) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    ++asks;
    // Thrown before delivered is raised: a feed that throws on ask 5 has delivered 4 pictures.
    if (asks == throw_at_) throw std::runtime_error("the decoder went away");
    if (asks > count_) return std::nullopt;
    ++delivered;
    // 16 bytes are 2 x 2 pixels of four bytes each.
    return RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(16, 255), 2, 2};
  }
  FeedProgress progress() const override { return {static_cast<std::uint64_t>(delivered), error}; }
  int asks = 0;
  int delivered = 0;
  std::optional<std::string> error;

 private:
  int count_;
  int throw_at_;
};

// An engine with one scene on air and one 64x36 tap that records the time of each frame it gets.
// The state holds a plain pointer to the clock and the tap captures this, so a Rig must stay where
// it was built.
struct Rig {
  std::shared_ptr<EngineShared> shared = std::make_shared<EngineShared>();
  std::shared_ptr<TestRenderer> renderer = std::make_shared<TestRenderer>();
  ManualClock clock;
  std::vector<std::uint64_t> tap_times;

  Rig() {
    shared->renderer = renderer;
    shared->clock = &clock;
    shared->state.params.fps = 30;
    shared->state.scenes["S"] = {};
    shared->state.on_air_scene = "S";
    FrameTap tap;
    tap.id = 1;
    tap.spec.width = 64;
    tap.spec.height = 36;
    tap.consumer = [this](const Nv12Frame&, std::uint64_t t) { tap_times.push_back(t); };
    shared->state.frame_taps.push_back(std::move(tap));
  }
  // The source is also put into the scene on air, which makes it one the frame needs; its pictures
  // are then uploaded instead of parked.
  void add_source(SourceId id, std::shared_ptr<PictureFeed> feed) {
    SourceEntry e;
    e.feed = std::move(feed);
    shared->state.sources[id] = std::move(e);
    SceneItem item;
    item.source_id = id;
    shared->state.scenes["S"].push_back(item);
  }
  // Runs the loop on this thread for `span` of engine time.
  void run_for(std::uint64_t span) {
    const auto end = clock.now_ns() + span;
    // The loop stops from within a sleep, on the test's own thread. The end itself is still inside
    // the span, because only a later time sets the flag.
    clock.on_sleep_ = [this, end](std::uint64_t now) {
      if (now > end) shared->stop_requested = true;
    };
    run_frame_loop(*shared);
  }
};

TEST(FrameLoop, FramesComeAtTheCanvasRateOnTheGrid) {
  Rig rig;
  const auto start = rig.clock.now_ns();
  rig.run_for(kNanosPerSecond);
  // The first deadline is one period after the start, so slots 1 to 30 fit into the second and the
  // 31st falls past its end.
  EXPECT_EQ(rig.shared->state.frame_counter, 30U);
  EXPECT_EQ(rig.shared->state.frames_missed_total, 0U);
  ASSERT_EQ(rig.tap_times.size(), 30U);
  for (std::size_t k = 0; k < rig.tap_times.size(); ++k) {
    EXPECT_EQ(rig.tap_times[k], start + (k + 1) * kPeriod30) << k;
  }
}

TEST(FrameLoop, ALateWakeUpCountsTheMissedPeriodsAndStaysOnTheGrid) {
  Rig rig;
  const auto start = rig.clock.now_ns();
  const auto late_at = start + 10 * kPeriod30;
  // The wake-up for the tenth slot comes two and a half periods late. Two whole periods count as
  // missed, the frame takes the time of slot 12, and the half left over only shortens the wait for
  // slot 13.
  rig.clock.lag_ = [&](std::uint64_t t) { return t == late_at ? kPeriod30 * 5 / 2 : 0; };
  rig.run_for(kNanosPerSecond);
  EXPECT_EQ(rig.shared->state.frames_missed_total, 2U);
  EXPECT_EQ(rig.shared->state.frame_counter, 28U);  // two slots went by unseen
  EXPECT_EQ(rig.shared->status_board.stats.render_missed_total, 2U) << "nothing was encoding: the render lost them";
  const auto minute = frame_stats_of(rig.shared->status_board.miss_history, late_at + 3 * kPeriod30);
  // Place 0 of the totals holds the misses put down to rendering.
  EXPECT_EQ(minute.totals[0], 2U);
  const auto after = std::find(rig.tap_times.begin(), rig.tap_times.end(), late_at + 2 * kPeriod30);
  ASSERT_NE(after, rig.tap_times.end());
  // The frame after the late one is a single period on, so the lag didn't shift the grid.
  EXPECT_EQ(*(after + 1), late_at + 3 * kPeriod30);
}

TEST(FrameLoop, AStalledSourceKeepsItsLastPictureAndAFailingOneIsStoppedAlone) {
  Rig rig;
  auto stalled = std::make_shared<ScriptedFeed>(1);
  // Has pictures enough for the whole run, but throws on the fifth ask, so only four reach the
  // renderer.
  auto failing = std::make_shared<ScriptedFeed>(100, 5);
  auto healthy = std::make_shared<ScriptedFeed>(1000);
  rig.add_source(1, stalled);
  rig.add_source(2, failing);
  rig.add_source(3, healthy);
  base::testing::LogCapture logs;
  rig.run_for(kNanosPerSecond);
  EXPECT_EQ(rig.shared->state.frame_counter, 30U);  // every frame went out on time
  EXPECT_EQ(rig.tap_times.size(), 30U);
  const auto& sources = rig.shared->state.sources;
  EXPECT_TRUE(sources.at(1).on_card);
  // One upload in thirty frames: an ask that brings nothing leaves the picture on the card as it
  // is.
  EXPECT_EQ(rig.renderer->uploads[1], 1);
  EXPECT_TRUE(sources.at(2).faulted);
  EXPECT_FALSE(sources.at(2).feed);
  EXPECT_EQ(rig.renderer->uploads[2], 4);
  EXPECT_EQ(rig.renderer->uploads[3], 30);
  // One fault in all, although 25 more frames follow, because the feed is gone after it.
  EXPECT_EQ(rig.shared->state.faults_total, 1U);
  EXPECT_TRUE(logs.contains("a source faulted: stopped source=2 why=the decoder went away"));
}

TEST(FrameLoop, AFrameThatFailsWholeIsCountedAndTheNextRuns) {
  Rig rig;
  int calls = 0;
  // Replaces the recording consumer, so tap_times stays empty in this test.
  rig.shared->state.frame_taps[0].consumer = [&](const Nv12Frame&, std::uint64_t) {
    if (++calls == 3) throw std::runtime_error("consumer trouble");
  };
  rig.run_for(kNanosPerSecond);
  // The throw on the third call is caught around the consumer in deliver, so that frame is
  // finished and counted like the others, and the consumer is called again for the next.
  EXPECT_EQ(calls, 30);
  EXPECT_EQ(rig.shared->state.frame_counter, 30U);
}

TEST(FrameLoop, NextSlotArithmetic) {
  EXPECT_EQ(next_frame_slot(1000, 100, 1000).late_periods, 0U);
  // 350 past the deadline is three whole periods of 100; the remaining 50 is dropped.
  const auto s = next_frame_slot(1000, 100, 1350);
  EXPECT_EQ(s.late_periods, 3U);
  EXPECT_EQ(s.frame_time, 1300U);
  EXPECT_EQ(s.next_deadline, 1400U);
  // A rate of 0 gives the period of one frame per second.
  EXPECT_EQ(frame_period_ns(0, false), kNanosPerSecond);
  EXPECT_EQ(frame_period_ns(0, true), 1'001'000'000ULL);
  // 1,001,000,000 / 30 is 33,366,666.67, cut to whole nanoseconds.
  EXPECT_EQ(frame_period_ns(30, true), 33'366'666ULL);
}

}  // namespace
}  // namespace corvalith::ziroraraz
