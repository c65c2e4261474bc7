/*
 * Checks the pulls of a healing input with streams and openers made up by the tests, so no sound
 * device takes part. Waits between tries are measured on a ManualClock that moves only when a test
 * advances it, while heal threads run in real time. settle joins the two by pulling until no heal
 * thread is left, with the clock standing still.
 */
#include "ziroraraz/audio/devices/sound_input_pulls.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "ziroraraz/testing/manual_clock.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace std::chrono_literals;
constexpr std::uint64_t kS = 1'000'000'000;

// A capture with one queued block of 8 samples (4 stereo frames) and no thread, so closing it has
// nothing to join. The block is marked 44,100 to show that the pull marks it anew.
SoundCapture stream_with(float value) {
  SoundCapture cap;
  cap.shared = std::make_shared<CaptureShared>();
  cap.stop = std::make_shared<std::atomic<bool>>(false);
  push_captured_sound(*cap.shared, CapturedSound{std::vector<float>(8, value), 44'100, 2, 5});
  return cap;
}

// An opener that fails or succeeds as the test says, counting its calls.
struct Opener {
  // The function made by fn() copies these pointers, so a test can switch the mode and read the
  // count after the input has taken it. They are atomic because heal threads use them too.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> mode = std::make_shared<std::atomic<int>>(0);  // 0 fails, 1 opens, 2 throws
  SoundInputOpener fn() const {
    return [calls = calls, mode = mode](const SoundCaptureTarget&) -> std::expected<SoundCapture, SoundCaptureError> {
      calls->fetch_add(1);
      if (mode->load() == 2) throw std::runtime_error("boom");
      if (mode->load() == 1) return stream_with(0.5F);
      return std::unexpected(SoundCaptureError{"the device is gone"});
    };
  }
};

// Pulls (which may start a heal) until the heal thread's word is taken in; returns what came.
std::vector<CapturedSound> settle(const SoundPull& pull, HealingSoundInput& in) {
  auto got = pull();
  for (int i = 0; i < 400; ++i) {
    {
      // Released before the pull below, which locks the same mutex; one thread can't lock a
      // std::mutex twice.
      std::lock_guard g(in.lock);
      if (!in.heal_thread.joinable()) break;
    }
    std::this_thread::sleep_for(1ms);
    auto more = pull();
    got.insert(got.end(), more.begin(), more.end());
  }
  auto more = pull();
  got.insert(got.end(), more.begin(), more.end());
  return got;
}

TEST(SoundInputPulls, AStoppedInputIsRetriedLongerEachTimeAndOneSuccessStartsOver) {
  testing::ManualClock clock(100 * kS);
  Opener opener;
  auto first = stream_with(0.25F);
  set_capture_error(*first.shared, "it stopped (unplugged)");
  auto input = std::make_shared<HealingSoundInput>(sound_target::Desktop{}, std::move(first), &clock, opener.fn());
  const auto pull = pull_healing_input(input);

  std::vector<std::uint64_t> waits;
  (void)settle(pull, *input);
  for (int i = 0; i < 6; ++i) {
    const auto tries = opener.calls->load();
    const auto next = input->next_try_ns;
    waits.push_back(next - clock.now_ns());
    // One nanosecond short of the due time no try may start. The next nanosecond reaches it, as
    // the check is now >= next_try_ns.
    clock.advance(next - clock.now_ns() - 1);
    (void)pull();  // a moment early: no new try
    EXPECT_EQ(opener.calls->load(), tries);
    clock.advance(1);
    (void)settle(pull, *input);
    EXPECT_EQ(opener.calls->load(), tries + 1);
  }
  EXPECT_EQ(waits, (std::vector<std::uint64_t>{2 * kS, 4 * kS, 8 * kS, 16 * kS, 30 * kS, 30 * kS}));

  opener.mode->store(1);
  clock.advance(input->next_try_ns - clock.now_ns());
  const auto blocks = settle(pull, *input);
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0].rate, 48'000U);  // queued sound is always reported at the mix rate
  EXPECT_EQ(blocks[0].samples, std::vector<float>(8, 0.5F));
  EXPECT_EQ(input->failed_tries, 0U);
  EXPECT_EQ(healing_blocks_delivered(*input), 2U);  // the replaced stream's block counts too

  opener.mode->store(0);
  // The due time of the try that succeeded has already been reached, so this stop is retried at
  // once. With failed_tries back at 0, the new failure waits 2 s and not 30.
  set_capture_error(*input->stream->shared, "it stopped (again)");
  (void)settle(pull, *input);
  EXPECT_EQ(input->next_try_ns - clock.now_ns(), 2 * kS);
}

TEST(SoundInputPulls, AHealInProgressYieldsNothingAndNoSecondHeal) {
  testing::ManualClock clock;
  auto gate = std::make_shared<std::atomic<bool>>(false);
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto input = std::make_shared<HealingSoundInput>(
      sound_target::Desktop{}, std::nullopt, &clock,
      [gate, calls](const SoundCaptureTarget&) -> std::expected<SoundCapture, SoundCaptureError> {
        calls->fetch_add(1);
        while (!gate->load()) std::this_thread::sleep_for(1ms);
        return stream_with(0.75F);
      });
  const auto pull = pull_healing_input(input);
  // Each step is twice the longest wait of 30 s, so it's the unfinished heal thread, not the
  // delay, that holds a second heal back.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(pull().empty());
    clock.advance(60 * kS);
  }
  gate->store(true);
  const auto blocks = settle(pull, *input);
  EXPECT_EQ(calls->load(), 1);
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0].samples[0], 0.75F);
}

TEST(SoundInputPulls, AHealThreadThatLeftNoResultCountsAsAFailedTry) {
  testing::ManualClock clock;
  Opener opener;
  // The throw leaves the slot's outcome empty, which take_heal_result counts like an error:
  // failed_tries goes from 0 to 1 and the wait is 2 s.
  opener.mode->store(2);
  auto input = std::make_shared<HealingSoundInput>(sound_target::Desktop{}, std::nullopt, &clock, opener.fn());
  const auto pull = pull_healing_input(input);
  (void)settle(pull, *input);
  EXPECT_EQ(input->failed_tries, 1U);
  EXPECT_EQ(input->next_try_ns, clock.now_ns() + 2 * kS);
}

TEST(SoundInputPulls, WithReopenOffAStoppedInputStaysQuiet) {
  testing::ManualClock clock;
  Opener opener;
  auto first = stream_with(0.25F);
  set_capture_error(*first.shared, "it stopped (x)");
  auto input = std::make_shared<HealingSoundInput>(sound_target::Desktop{}, std::move(first), &clock, opener.fn());
  input->reopen = false;
  const auto pull = pull_healing_input(input);
  EXPECT_EQ(pull().size(), 1U);  // what it held before it stopped still goes out
  // Longer than the longest wait between tries, so a delay can't be what keeps the opener from
  // being called.
  clock.advance(60 * kS);
  EXPECT_TRUE(pull().empty());
  EXPECT_EQ(opener.calls->load(), 0);
}

TEST(SoundInputPulls, AnInputItsSourceLetGoIsClosedOffThePumpAndPullsNothing) {
  testing::ManualClock clock;
  auto stream = stream_with(0.25F);
  // A second share of the flag, taken before the stream is moved away. SoundCapture's destructor
  // sets it, which shows from here that the stream was closed.
  auto stopped = stream.stop;
  auto input = std::make_shared<HealingSoundInput>(sound_target::Desktop{}, std::move(stream), &clock, Opener{}.fn());
  const auto pull = pull_healing_input(input);
  // Drops the only strong share, so the input is destroyed here and the pull's weak pointer finds
  // nothing. Its stream is handed to another thread to be closed, hence the wait below.
  input.reset();
  EXPECT_TRUE(pull().empty());
  for (int i = 0; i < 500 && !stopped->load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(stopped->load());
}

}  // namespace
}  // namespace corvalith::ziroraraz
