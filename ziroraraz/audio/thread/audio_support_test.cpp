// The audio thread's small pieces: keyed tables, timing statistics, hand-over slots,
// the sound input ring, media speed and feeds, window frame pacing, camera status.
#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/audio/devices/media_handoff.hpp"
#include "ziroraraz/audio/devices/sound_input_ring.hpp"
#include "ziroraraz/audio/thread/engine_snapshot.hpp"
#include "ziroraraz/audio/thread/hand_over_slots.hpp"
#include "ziroraraz/audio/thread/keyed_table.hpp"
#include "ziroraraz/audio/thread/timing_stats.hpp"

namespace corvalith::ziroraraz {
namespace {

// Inserting 7 after 3 and 9 has to move 9 along in both vectors, as keys and values are matched by
// index. A new key gives back nothing; a known key gives back the value it replaces, here 90.
TEST(KeyedTable, InsertKeepsKeysSortedAndGivesBackWhatItReplaces) {
  KeyedTable<int> t;
  EXPECT_FALSE(keyed_table_insert(t, 3, 30));
  EXPECT_FALSE(keyed_table_insert(t, 9, 90));
  EXPECT_FALSE(keyed_table_insert(t, 7, 70));
  EXPECT_EQ(t.keys, (std::vector<std::uint64_t>{3, 7, 9}));
  EXPECT_EQ(t.values, (std::vector<int>{30, 70, 90}));
  EXPECT_EQ(keyed_table_insert(t, 9, 91), std::optional<int>(90));
}

// Two slow passes in 256 leave the 99th percentile at the ordinary 1,000 us, while a third lifts
// it to 2,500 us and turns the window's one log line into a warning.
TEST(AudioTiming, OneEventPerWindowAtDebugWhileKeepingUpAndAWarningWhenNot) {
  struct Case {
    int slow_passes;
    bool warns;
  };
  for (const Case c : {Case{2, false}, Case{3, true}}) {
    base::testing::LogCapture log("ziroraraz::audio_thread");
    AudioTimingStats s;
    std::optional<AudioTimingSummary> sum;
    for (int i = 0; i < 256; ++i) {
      const bool slow = i < c.slow_passes;
      sum = record_audio_timing(s, 0, slow ? 2'500'000 : 1'000'000, 0);
      if (i < 255) {
        ASSERT_FALSE(sum);
      }
    }
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->mix_p99_us, c.warns ? 2'500U : 1'000U);
    EXPECT_EQ(log.count("warning audio thread timing over 256 blocks"), c.warns ? 1U : 0U);
    EXPECT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(s.next, 0U);
  }
  // 7,200 seconds are 7,200,000,000 us, more than 32 bits hold, so the entry stops at the largest
  // value instead of wrapping; the 5 s of lateness still fit.
  AudioTimingStats s;
  (void)record_audio_timing(s, 7'200, 0, 5'000'000'000ULL);
  EXPECT_EQ(s.mix_us[0], 4'294'967'295U);
  EXPECT_EQ(s.late_us[0], 5'000'000U);
}

TEST(HandOverSlots, TheSecondSlotWinsAndTheNewestPictureOfASlotIsTaken) {
  PictureSlots slots;
  publish_picture(slots, HandedPicture{{1}, 1, 1});
  publish_picture(slots, HandedPicture{{2}, 1, 1});
  publish_second_picture(slots, HandedPicture{{3}, 1, 1});
  auto a = take_pending_picture(slots);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->from_second);
  auto b = take_pending_picture(slots);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->picture.pixels, std::vector<std::uint8_t>{2});
  EXPECT_FALSE(take_pending_picture(slots));
}

TEST(HandOverSlots, QueuesKeepTheirNewestAndTheMonitorCounterMovesOnlyOnChange) {
  SoundQueue q;
  // Values 0 to 449 go in and the 50 oldest leave, so 50 is at the front.
  for (std::uint32_t i = 0; i < 450; ++i) queue_processed_sound(q, {}, i, i);
  EXPECT_EQ(q.entries.size(), 400U);
  EXPECT_EQ(q.entries.front().value, 50U);
  MonitorDeviceRecord rec;
  set_monitor_device(rec, "a");
  set_monitor_device(rec, "a");
  EXPECT_EQ(rec.changes.load(), 1U);
  // Going from a device to none counts as a change too.
  set_monitor_device(rec, std::nullopt);
  EXPECT_EQ(rec.changes.load(), 2U);
  const HandedPicture p = solid_picture(1280, 720, {1, 2, 3, 4});
  ASSERT_EQ(p.pixels.size(), 3'686'400U);
  // The second last byte is the third of its pixel, so this shows that the final, shorter copy of
  // the fill kept the bytes of a pixel in order.
  EXPECT_EQ(p.pixels[3'686'400 - 2], 3);
  EXPECT_TRUE(solid_picture(0, 5, {1, 2, 3, 4}).pixels.empty());
}

TEST(SoundInputRing, BlocksComeOutInOrderWithTheirFormatAndAFullRingCountsWhatItDrops) {
  SoundInputRing ring(16, 2);
  const std::vector<float> a = {1, 2, 3, 4};
  ASSERT_TRUE(ring.write(a, 2, 44'100, 77));
  // The same four floats are two frames in stereo and four in mono.
  ASSERT_TRUE(ring.write(a, 1, 48'000, 78));
  EXPECT_FALSE(ring.write(a, 2, 48'000, 79));  // two entries are the most
  EXPECT_EQ(ring.dropped_blocks(), 1U);
  EXPECT_EQ(ring.dropped_frames(), 2U);
  std::vector<float> out;
  const auto first = ring.read(out);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->arrival, 77U);
  EXPECT_EQ(first->rate, 44'100U);
  EXPECT_EQ(first->frames, 2U);
  EXPECT_EQ(first->channels, 2U);
  EXPECT_EQ(ring.read(out)->frames, 4U);
  EXPECT_FALSE(ring.read(out));
}

TEST(MediaHandoff, SpeedChangesKeepTheFractionAcrossBlocks) {
  SpeedChanger ch;
  ch.speed = 150;
  std::size_t in = 0;
  std::size_t out = 0;
  // A block of 1,024 frames comes to 682.67 at speed 150. Cutting that to 682 each time would end
  // 20 frames short after 30 blocks, well outside the tolerance of one.
  for (int b = 0; b < 30; ++b) {
    std::vector<float> block(2048, 0.5F);
    in += 1024;
    out += change_sound_speed(ch, std::move(block)).size() / 2;
  }
  EXPECT_NEAR(static_cast<double>(out), static_cast<double>(in) / 1.5, 1.0);
  SpeedChanger normal;
  // At the default speed even a lone sample, which is not a whole stereo frame, must come back as
  // it was.
  const std::vector<float> one = {0.25F};
  EXPECT_EQ(change_sound_speed(normal, one), one);
}

TEST(MediaHandoff, AFeedIsFinishedOnlyOnceEndedAndEmpty) {
  MediaFeed f;
  f.ended = true;
  f.sound.push_back({0.0F});
  EXPECT_FALSE(media_feed_finished(f));
  // Clearing empties the queue but leaves `ended` set; the feed needs both to be finished.
  clear_media_queues(f);
  EXPECT_TRUE(media_feed_finished(f));
}

// Fails each read-back, so the failure path runs without a real capture.
class FailingStage final : public StagedFrame {
 public:
  std::expected<CapturedFrame, std::string> read_back(std::uint32_t, std::uint32_t, std::uint32_t,
                                                      std::uint32_t) override {
    return std::unexpected(std::string("the device was removed"));
  }
};

TEST(MediaHandoff, AStagedWindowFrameIsReadBackOnlyWhenPacedAndAFailureIsReported) {
  const std::uint64_t interval = 33'000'000;
  FramePacing p;
  p.interval_ns = interval;
  // With no earlier frame recorded the pacing is ready at once. After a frame a full interval must
  // pass, and exactly 33 ms is enough.
  EXPECT_TRUE(pacing_ready(p, 5));
  p.last_frame = 1'000'000'000;
  EXPECT_FALSE(pacing_ready(p, 1'000'000'000 + interval / 2));
  EXPECT_TRUE(pacing_ready(p, 1'000'000'000 + interval));
  WindowFrameSlot slot;
  WindowCaptureState state;
  state.pacing.interval_ns = interval;
  state.staging = std::make_unique<FailingStage>();
  state.staged = true;
  // `last_frame` keeps its default here, so the pacing lets the poll go on to the read-back.
  state.pacing.staged_since = 1;
  slot.frame_staged = true;
  EXPECT_FALSE(poll_window_capture(slot, state, 2'000'000'000));
  EXPECT_TRUE(slot.failed.load());
  EXPECT_EQ(slot.error, std::optional<std::string>("Windows' capture stopped (the device was removed)"));
  EXPECT_FALSE(slot.frame_staged.load());
}

TEST(EngineSnapshot, CamerasAreWaitingOrLiveOnlyOnceOpened) {
  const std::vector<CameraSourceRef> sources = {{"Cam A", "a"}, {"Cam B", "b"}, {"Cam C", "c"}, {"Text", {}}};
  std::map<std::string, CameraDeviceRecord> devices;
  // The fields are opened, waiting, no_picture, session_open and status. Cam A waits in an open
  // session, so it is also listed as not delivering; Cam C is not opened and is left out although
  // its record says waiting.
  devices["a"] = CameraDeviceRecord{true, true, false, true, 3};
  devices["b"] = CameraDeviceRecord{true, false, false, true, 0};
  devices["c"] = CameraDeviceRecord{false, true, false, false, 0};
  const CameraStatusSnapshot s = build_camera_status(sources, devices);
  EXPECT_EQ(s.cameras.at("Cam A"), (CameraStatus{"waiting", "Waiting for the camera", 3}));
  EXPECT_EQ(s.cameras.at("Cam B"), (CameraStatus{"live", std::nullopt, 0}));
  EXPECT_FALSE(s.cameras.contains("Cam C"));
  EXPECT_EQ(s.not_delivering, (std::set<std::string>{"Cam A"}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
