/*
 * Tests the pump at two levels. The piece writer and the DC filter are called directly, with exact
 * numbers for stamps, drops and samples. The rest runs a real pump thread: the tests send it
 * commands, push blocks into a capture source, and read what comes out of the audio inbox and the
 * ring. As that thread works in its own time, results are polled for with a limit rather than
 * expected at once.
 */
#include "ziroraraz/engine/sound/sound_pump.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ziroraraz/audio/devices/sound_input_pulls.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kT = 5'000'000'000;

TEST(SoundPump, ABlockIsWrittenInPiecesEachStampedWithItsStart) {
  SoundInputRing ring;
  // 20,000 samples are 10,000 stereo frames, which split into 4,096 + 4,096 + 1,808. The third
  // piece starts 8,192 frames in, at 170,666,666 ns.
  std::vector<float> block(20'000, 0.25F);
  write_sound_pieces(ring, block, 48'000, kT);
  std::vector<float> out;
  const std::vector<std::pair<std::uint32_t, std::uint64_t>> expected{
      {4096, kT}, {4096, kT + 85'333'333}, {1808, kT + 170'666'666}};
  for (const auto& [frames, stamp] : expected) {
    const auto e = ring.read(out);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->frames, frames);
    EXPECT_EQ(e->arrival, stamp);
    EXPECT_EQ(e->rate, 48'000U);
    EXPECT_EQ(e->channels, 2U);
  }
  EXPECT_FALSE(ring.read(out));
  // A rate the records can't hold is dropped without counting; a stamp near the end of time saturates.
  write_sound_pieces(ring, block, 16'777'216, kT);
  EXPECT_FALSE(ring.read(out));
  EXPECT_EQ(ring.dropped_blocks(), 0U);
  // The first piece has offset 0 and keeps its stamp of 10 below the maximum; the second would
  // pass the maximum by far, so it is held there. The first read below only gets past the first
  // piece.
  write_sound_pieces(ring, block, 48'000, std::numeric_limits<std::uint64_t>::max() - 10);
  ASSERT_TRUE(ring.read(out));
  EXPECT_EQ(ring.read(out)->arrival, std::numeric_limits<std::uint64_t>::max());
}

TEST(SoundPump, AFullRingDropsWholePiecesUntilTheReaderCatchesUp) {
  SoundInputRing ring(65'536, 4);
  std::vector<float> piece(8'192, 0.5F);
  // Four of the six pieces fit; the other two are lost whole, which makes 2 * 4,096 = 8,192
  // frames.
  for (int i = 0; i < 6; ++i) write_sound_pieces(ring, piece, 48'000, kT);
  EXPECT_EQ(ring.dropped_blocks(), 2U);
  EXPECT_EQ(ring.dropped_frames(), 8'192U);
  std::vector<float> out;
  // One read makes room for one piece, so the next write fits and the count of drops stays at 2.
  ASSERT_TRUE(ring.read(out));
  write_sound_pieces(ring, piece, 48'000, kT);
  EXPECT_EQ(ring.dropped_blocks(), 2U);
}

TEST(SoundPump, TheDcFilterTakesOutAConstantAndTreatsNanAsSilence) {
  DcFilterState st;
  std::vector<float> constant(960, 0.5F);
  remove_dc(st, constant);
  EXPECT_EQ(constant, std::vector<float>(960, 0.0F));
  // The state carries over: a step after the constant passes, then decays.
  std::vector<float> next{std::nanf(""), 0.5F, 1.5F, 0.5F, 1.5F, 0.5F};
  remove_dc(st, next);
  // The left channel's last input was 0.5 and its last output 0. The NaN counts as 0, so the
  // result is 0 - 0.5 = -0.5; the step to 1.5 then adds 1.5 to the decayed -0.5. The right channel
  // stays at 0.5 throughout and gives 0.
  EXPECT_FLOAT_EQ(next[0], -0.5F);
  EXPECT_FLOAT_EQ(next[1], 0.0F);
  EXPECT_FLOAT_EQ(next[2], 1.5F + 0.9990841F * -0.5F);
  EXPECT_FLOAT_EQ(next[4], 0.9990841F * next[2]);
}

struct RunningPump {
  RtReceiver<AudioCommand> inbox;
  SoundPump pump;
  RunningPump() {
    auto [sender, receiver] = rt_channel<AudioCommand>(64);
    inbox = std::move(receiver);
    // Assigned over a default pump that has no thread yet; move-assigning onto a joinable
    // std::thread would end the process.
    pump = std::move(*start_sound_pump(std::move(sender)));
  }
  // The next message to the audio thread, waiting up to a second.
  std::optional<AudioCommand> next() {
    for (int i = 0; i < 200; ++i) {
      if (auto m = inbox.try_recv()) return m;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }
  // ASSERT_EQ needs a function that returns void, and a failure leaves only this function, not the
  // test that called it.
  void send(SoundPumpCommand c) { ASSERT_EQ(pump.commands.send(std::move(c)), ChannelStatus::Ok); }
};

PumpedSound sound(SourceId key, const std::shared_ptr<CaptureShared>& source, const std::shared_ptr<int>& owner) {
  PumpedSound s;
  s.key = key;
  s.take_blocks = pull_input_queue(source);
  // The pull shares ownership of the source, which the release test counts on, while the owner is
  // held weakly: the caller must keep it alive or the pump drops the sound.
  s.owner = owner;
  return s;
}

void capture(CaptureShared& source, float value, std::size_t frames, std::uint64_t at) {
  push_captured_sound(source, CapturedSound{std::vector<float>(frames * 2, value), 48'000, 2, at});
}

// Until the pump has taken what the source holds.
void wait_taken(CaptureShared& source) {
  for (int i = 0; i < 400; ++i) {
    {
      // The lock covers only the look at the queue, not the sleep, so the pump can get in to take
      // the blocks.
      std::lock_guard g(source.queue_lock.mutex);
      if (source.blocks.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(SoundPump, SoundsReachTheirRingsWithTheirDelayAndOnlyWhileEnabled) {
  RunningPump p;
  auto source = std::make_shared<CaptureShared>();
  auto owner = std::make_shared<int>(0);
  p.send(pump_command::AddSound{sound(7, source, owner)});
  p.send(pump_command::SetDelay{7, 10});  // 480 frames at 48 kHz
  capture(*source, 0.5F, 960, kT);
  const auto attach = p.next();
  ASSERT_TRUE(attach && std::holds_alternative<audio_command::AttachInput>(*attach));
  const auto& a = std::get<audio_command::AttachInput>(*attach);
  EXPECT_EQ(a.key, 7U);
  std::vector<float> out;
  std::optional<SoundEntry> e;
  // The attach message goes out before the first write, so the ring may still be empty when it
  // arrives.
  for (int i = 0; i < 200 && !(e = a.ring->read(out)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->frames, 960U);
  EXPECT_EQ(e->arrival, kT);
  // Samples are interleaved, so 2 * 479 is the left sample of the last silent frame and 2 * 480
  // that of the first delayed one.
  EXPECT_EQ(out[2 * 479], 0.0F);  // the delay's silence first
  EXPECT_EQ(out[2 * 480], 0.5F);

  // Disabled: nothing reaches the ring, and the held-back sound is let go.
  p.send(pump_command::SetEnabled{7, false});
  capture(*source, 0.5F, 960, kT + 1);
  // The block must be taken before the sound is enabled again, or it would be written after all.
  wait_taken(*source);
  EXPECT_FALSE(a.ring->read(out));
  p.send(pump_command::SetEnabled{7, true});
  // 480 frames are just as long as the delay, so the whole block reads as silence if the delay
  // line was emptied; sound held from before would show up in it.
  capture(*source, 0.5F, 480, kT + 2);
  for (int i = 0; i < 200 && !(e = a.ring->read(out)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(e);
  EXPECT_EQ(out[2 * 479], 0.0F) << "a re-enabled sound starts from silence";

  // A flush is told to the audio thread, even for a key no sound has.
  p.send(pump_command::Flush{99});
  const auto flushed = p.next();
  ASSERT_TRUE(flushed && std::holds_alternative<audio_command::FlushInput>(*flushed));
  EXPECT_EQ(std::get<audio_command::FlushInput>(*flushed).key, 99U);
}

TEST(SoundPump, ReplacedSoundsAndSoundsWithoutAnOwnerAreLetGo) {
  RunningPump p;
  auto first = std::make_shared<CaptureShared>();
  auto second = std::make_shared<CaptureShared>();
  auto owner = std::make_shared<int>(0);
  p.send(pump_command::AddSound{sound(3, first, owner)});
  p.send(pump_command::AddSound{sound(3, second, owner)});
  auto released = [](const std::shared_ptr<CaptureShared>& s) {
    // A count of 1 means that only the test's own pointer is left and the pump's pull is gone.
    for (int i = 0; i < 200 && s.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return s.use_count() == 1;
  };
  EXPECT_TRUE(released(first));
  EXPECT_EQ(second.use_count(), 2);
  // This was the last strong reference, so the pump finds the owner expired at its next pass.
  owner.reset();
  EXPECT_TRUE(released(second));
}

}  // namespace
}  // namespace corvalith::ziroraraz
