// Bitrate steps: when a request starts a second encoder, when a failed step holds
// the next back, and how the packets of both encoders are routed so that the
// second takes over at its key frame with nothing missing or repeated.
#include "ziroraraz/encode/bitrate_step.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::ziroraraz {
namespace {

// An output whose encoder already runs with the same settings, without any FFmpeg behind it. The
// encoder's copy is made last so that both agree; a request compares against the encoder's copy
// and writes the new bitrate to the slot's.
EncoderSlot slot_of(RateControl mode, std::uint32_t kbps) {
  EncoderSlot slot;
  slot.encoder = std::make_unique<OutputEncoder>();
  slot.settings.rate_control = mode;
  slot.settings.kbps = kbps;
  slot.settings.width = 64;
  slot.settings.height = 36;
  slot.encoder->settings = slot.settings;
  slot.encoder->encoder_name = "libx264";
  return slot;
}

// Waits for a step's start thread to hand its encoder over (and ends that FFmpeg
// here), so no start thread outlives the test.
void wait_for_start(OutputEncoder& e) {
  if (e.pending_start) (void)e.pending_start->recv();
}

// Separates three outcomes: the answer, whether a second encoder starts, and the bitrate the slot
// keeps. Crf refuses and keeps 6000; Quality accepts and stores 3000, yet starts nothing, because
// its encoder runs without a bitrate to change.
TEST(BitrateSteps, ARequestStartsASecondEncoderOnlyWhenThePicturesBitrateChanges) {
  struct Case {
    RateControl mode;
    std::uint32_t running;
    std::uint32_t asked;
    bool answer;
    bool starts;
    std::uint32_t slot_kbps;  // the output's own copy afterwards
  };
  const Case cases[] = {
      {RateControl::CbrTotal, 2000, 1999, true, false, 1999},  // 1800 either way
      {RateControl::Cbr, 6000, 6000, true, false, 6000},
      {RateControl::Cbr, 6000, 4500, true, true, 4500},
      {RateControl::Vbr, 6000, 3000, true, true, 3000},
      {RateControl::Crf, 6000, 3000, false, false, 6000},
      {RateControl::Quality, 6000, 3000, true, false, 3000},
  };
  for (const auto& c : cases) {
    auto slot = slot_of(c.mode, c.running);
    auto answer = request_encoder_bitrate(slot, c.asked);
    // Crf's refusal is a false value and not an error, so the result must hold a value in each
    // case.
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer) << static_cast<int>(c.mode) << " " << c.asked;
    EXPECT_EQ(slot.encoder->pending_start.has_value(), c.starts) << static_cast<int>(c.mode) << " " << c.asked;
    if (c.starts) {
      EXPECT_EQ(slot.encoder->pending_settings.kbps, c.asked);
    }
    wait_for_start(*slot.encoder);
    EXPECT_EQ(slot.settings.kbps, c.slot_kbps);
  }
  auto slot = slot_of(RateControl::Cbr, 6000);
  EXPECT_EQ(engine_error_text(request_encoder_bitrate(slot, 0).error()), "the bitrate must be above 0");
}

// The failure is noted before the request, so the request falls into the hold-back: it is accepted
// and remembered, but no start is made until the time has passed.
TEST(BitrateSteps, AFailedStepHoldsTheNextBackFiveSeconds) {
  auto slot = slot_of(RateControl::Cbr, 6000);
  base::testing::LogCapture logs("ziroraraz::encode");
  note_bitrate_step_failure(*slot.encoder, "FFmpeg couldn't start");
  EXPECT_EQ(logs.lines(), std::vector<std::string>{
                              "warning a bitrate step couldn't start another encoder: the stream stays as it was "
                              "encoder=libx264 kbps=6000 why=FFmpeg couldn't start"});
  ASSERT_TRUE(request_encoder_bitrate(slot, 4500));
  EXPECT_TRUE(slot.encoder->step_requested) << "the request waits";
  EXPECT_FALSE(slot.encoder->pending_start);
  // Puts the end of the hold-back into the past instead of waiting five seconds.
  slot.encoder->step_not_before = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
  start_bitrate_step(*slot.encoder);
  EXPECT_FALSE(slot.encoder->step_requested);
  EXPECT_TRUE(slot.encoder->pending_start) << "after the five seconds the first picture starts it";
  wait_for_start(*slot.encoder);
}

// The payload is one short unit behind a start code; the tests tell packets apart by their time
// and look at the bytes only where a setup may be put in front.
VideoPacket packet(std::int64_t pts, bool key = false, std::vector<std::uint8_t> payload = {0, 0, 0, 1, 0x41}) {
  return {std::move(payload), pts, pts, key};
}

std::vector<std::int64_t> times(const std::vector<VideoPacket>& packets) {
  std::vector<std::int64_t> out;
  for (const auto& p : packets) out.push_back(p.pts_us);
  return out;
}

// A running encoder at 30 pictures a second with a standby warming up.
OutputEncoder warming() {
  // Both encoders get the same decoder setup, so a takeover leaves the key frame's bytes alone
  // unless a test gives the standby another one. The standby's 3000 kbps shows afterwards whose
  // settings the stream has.
  OutputEncoder e;
  e.settings.fps_num = 30;
  e.settings.fps_den = 1;
  e.decoder_config = std::vector<std::uint8_t>{1, 0x64, 0, 0x28, 0xFF, 0xE1, 0, 2, 0x67, 0x64, 1, 0, 2, 0x68, 0xEE};
  StandbyEncoder sb;
  sb.started = std::chrono::steady_clock::now();
  sb.settings = e.settings;
  sb.settings.kbps = 3000;
  sb.decoder_config = e.decoder_config;
  e.standby = std::move(sb);
  return e;
}

// Both encoders deliver pictures for the same times. The running one must supply those before the
// standby's key frame at 1,000,000, the standby that one and the later ones; the running encoder's
// own copies of the last two are dropped.
TEST(BitrateSteps, TheStandbyTakesOverAtItsKeyFrameWithNothingTwice) {
  auto e = warming();
  std::vector<VideoPacket> main;
  for (std::int64_t pts : {900'000, 933'333, 966'666, 1'000'000, 1'033'333}) main.push_back(packet(pts, pts == 900'000));
  // Held back until the standby's key frame: nothing goes out yet.
  EXPECT_TRUE(route_encoder_packets(e, main, {packet(966'666)}).empty());
  ASSERT_TRUE(e.standby);
  const auto out = route_encoder_packets(e, {}, {packet(1'000'000, true), packet(1'033'333)});
  EXPECT_EQ(times(out), (std::vector<std::int64_t>{900'000, 933'333, 966'666, 1'000'000, 1'033'333}));
  EXPECT_FALSE(e.standby);
  EXPECT_EQ(e.settings.kbps, 3000U) << "the stream is at the new bitrate";
  EXPECT_EQ(out[3].payload, (std::vector<std::uint8_t>{0, 0, 0, 1, 0x41})) << "the same decoder setup: unchanged";
}

TEST(BitrateSteps, ANewDecoderSetupGoesInFrontOfTheTakingOverKeyFrame) {
  auto e = warming();
  e.standby->decoder_config = std::vector<std::uint8_t>{1, 0x4D, 0, 0x1F, 0xFF, 0xE1, 0, 1, 0x67, 1, 0, 1, 0x68};
  (void)route_encoder_packets(e, {packet(0, true), packet(33'333)}, {});
  // The key frame has the time of the first held packet, so nothing older is left to send and both
  // held packets give way to this one.
  const auto out = route_encoder_packets(e, {}, {packet(0, true)});
  ASSERT_EQ(out.size(), 1U);
  // The setup's 0x67 and 0x68 units come first, each behind its own start code, then the picture
  // unchanged.
  EXPECT_EQ(out[0].payload, (std::vector<std::uint8_t>{0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68, 0, 0, 0, 1, 0x41}));
}

// Follows one standby from the hold-back through a key frame that comes too late to its end by
// timeout, when the running encoder's packets must all still go out.
TEST(BitrateSteps, WhileWarmingHalfASecondIsHeldBackAndALateStandbyIsGivenUp) {
  auto e = warming();
  std::vector<VideoPacket> main;
  // Twenty pictures with 15 held back let 0 to 4 go out, so the last time sent is 4 * 33,333 =
  // 133,332, the very time of the key frame tried next.
  for (int k = 0; k < 20; ++k) main.push_back(packet(k * 33'333, k == 0));
  const auto first = route_encoder_packets(e, main, {});
  EXPECT_EQ(first.size(), 5U) << "15 held back at 30 a second";
  // A key frame not after what went out already can't take over: dropped.
  const auto second = route_encoder_packets(e, {}, {packet(4 * 33'333, true)});
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(e.standby->packets.empty());

  // Makes the standby look 21 seconds old instead of waiting.
  e.standby->started = std::chrono::steady_clock::now() - std::chrono::seconds(21);
  base::testing::LogCapture logs("ziroraraz::encode");
  const auto given_up = route_encoder_packets(e, {}, {});
  EXPECT_EQ(given_up.size(), 15U) << "every held packet goes out";
  EXPECT_FALSE(e.standby);
  EXPECT_EQ(logs.count("why=it didn't take over in time"), 1U);
  // Giving up counts as a failed step, so it also holds the next one back.
  EXPECT_TRUE(e.step_not_before);
}

TEST(BitrateSteps, HoldBackAndPictureLimitFollowTheFrameRate) {
  struct Case {
    std::uint32_t num, den;
    std::size_t hold_back;
    std::uint64_t limit;
  };
  // The hold-back is half a second of pictures but at least 6: 10 a second would give 5. The limit
  // is ten seconds of pictures. A denominator of 0 counts as 1, so 60/0 gives 30 and 600.
  // 30000/1001 is cut to 29 whole pictures a second, hence 14 and 290.
  const Case cases[] = {{30, 1, 15, 300}, {10, 1, 6, 100}, {60, 0, 30, 600}, {30000, 1001, 14, 290}};
  for (const auto& c : cases) {
    VideoEncodeSettings s;
    s.fps_num = c.num;
    s.fps_den = c.den;
    EXPECT_EQ(standby_hold_back(s), c.hold_back) << c.num << "/" << c.den;
    EXPECT_EQ(standby_frame_limit(s), c.limit) << c.num << "/" << c.den;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
