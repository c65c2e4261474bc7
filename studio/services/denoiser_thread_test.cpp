/*
 * Drives the worker loop directly through its shared state, without the plug-in: jobs are pushed
 * by hand and results are read back under the lock. Each test has its own worker, whose destructor
 * stops and joins it. Covered are the failing start, an unexpected model delay, strength changes,
 * gaps between jobs and the bound on waiting results.
 */
#include "studio/services/denoiser_thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "studio/services/denoise_runtime_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::RuntimeRecord;
using testing::RuntimeShape;

// Polls the shared state under its lock for up to a minute.
template <typename Check>
bool wait_for(DenoiseShared& s, Check check) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    {
      const std::lock_guard guard(s.lock);
      if (check(s)) return true;
    }
    // Sleeping outside the lock's scope leaves the worker free to change what is being polled.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A worker over its own shared state, stopped (and joined, unlike the program's)
// when the test ends.
struct Worker {
  std::shared_ptr<DenoiseShared> shared = make_denoise_shared();
  std::shared_ptr<RuntimeRecord> record = std::make_shared<RuntimeRecord>();
  std::thread thread;

  Worker(std::uint32_t strength, DenoiseRuntimeMaker make) { start(strength, std::move(make)); }
  explicit Worker(std::uint32_t strength, RuntimeShape shape = {}) {
    start(strength, testing::delay_runtime_maker(shape, record));
  }
  void start(std::uint32_t strength, DenoiseRuntimeMaker make) {
    // The thread holds its own copy of the shared pointer, as the program's worker does.
    thread = std::thread([s = shared, strength, make = std::move(make)] { run_denoiser_thread(s, strength, make); });
  }
  // The flag is set under the lock, so the worker can't miss it between its check and its wait.
  // The join is required: destroying a joinable std::thread ends the program.
  ~Worker() {
    {
      const std::lock_guard guard(shared->lock);
      shared->stop = true;
    }
    shared->wake.notify_one();
    thread.join();
  }

  void push(std::uint64_t at, std::size_t n, float value) {
    {
      const std::lock_guard guard(shared->lock);
      shared->jobs.push_back(DenoiseJob{std::vector<float>(n, value), std::vector<float>(n, value), at});
    }
    shared->wake.notify_one();
  }
  // Waits for the results to reach `count`; the newest one.
  DenoiseJob result(std::size_t count) {
    EXPECT_TRUE(wait_for(*shared, [&](DenoiseShared& s) { return s.results.size() >= count; }));
    const std::lock_guard guard(shared->lock);
    // This is a copy and the result stays queued, so counts add up over a test: the second job is
    // awaited with 2, not 1.
    return shared->results.empty() ? DenoiseJob{} : shared->results.back();
  }
};

TEST(DenoiserThread, ARuntimeThatCantBeMadeIsLoggedAndSetsFailed) {
  base::testing::LogCapture log("corvalith::denoise");
  Worker w(40, make_builtin_denoise_runtime);
  // The worker logs before it sets the flag, so once failed is seen the warning is already
  // captured.
  EXPECT_TRUE(wait_for(*w.shared, [](DenoiseShared& s) { return s.failed; }));
  EXPECT_EQ(log.count("warning the strong noise removal couldn't start error=no neural network runtime in this build"),
            1U);
  const std::lock_guard guard(w.shared->lock);
  EXPECT_FALSE(w.shared->ready);
}

TEST(DenoiserThread, AModelOfAnotherDelayIsReportedAndServedAllTheSame) {
  struct Case {
    std::uint32_t look_ahead;
    const char* warning;
  };
  // A look-ahead of 3 gives 480 * 3 + 960 = 2,400 instead of the expected 1,920.
  const Case cases[] = {{2, nullptr}, {3, "warning the noise removal's model has another delay latency=2400"}};
  for (const Case& c : cases) {
    base::testing::LogCapture log("corvalith::denoise");
    Worker w(40, RuntimeShape{.look_ahead = c.look_ahead});
    w.push(0, 960, 0.5F);
    // The delay is compared before the first job is taken, so a result in hand means the warning,
    // if due, is already logged.
    EXPECT_EQ(w.result(1).at, 0U);
    EXPECT_EQ(log.count("another delay"), c.warning == nullptr ? 0U : 1U) << c.look_ahead;
    if (c.warning != nullptr) {
      EXPECT_TRUE(log.contains(c.warning));
    }
  }
}

TEST(DenoiserThread, TheStrengthSetsTheAttenuationLimitOfOneRuntime) {
  struct Case {
    std::uint32_t strength;
    float limit;
  };
  // The cases cover both clamped ends and the bend at 50: 25 gives 6 * 25 / 10 = 15, and 250
  // counts as 100, giving 30 + 50 / 10 = 35.
  const Case cases[] = {{0, 0.6F}, {1, 0.6F}, {25, 15.0F}, {50, 30.0F}, {51, 30.1F}, {100, 35.0F}, {250, 35.0F}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(attenuation_limit_db(c.strength), c.limit) << c.strength;

  Worker w(40);
  w.push(0, 480, 0.1F);
  (void)w.result(1);
  {
    // The first result is already in, so the change reaches a running worker. It may be picked up
    // alone or together with the next job, but in either case before that block is cleaned.
    const std::lock_guard guard(w.shared->lock);
    w.shared->strength = 60;
    w.shared->strength_changed = true;
  }
  w.shared->wake.notify_one();
  w.push(480, 480, 0.1F);
  (void)w.result(2);
  const std::lock_guard guard(w.record->lock);
  ASSERT_EQ(w.record->made.size(), 1U);
  // The starting strength travels in the parameters: 6 * 40 / 10 = 24.
  EXPECT_FLOAT_EQ(w.record->made[0].attenuation_limit_db, 24.0F);
  EXPECT_EQ(w.record->made[0].channels, 2U);
  EXPECT_FLOAT_EQ(w.record->made[0].min_local_snr_db, -10.0F);
  EXPECT_FLOAT_EQ(w.record->made[0].max_erb_local_snr_db, 30.0F);
  EXPECT_FLOAT_EQ(w.record->made[0].max_df_local_snr_db, 20.0F);
  // Just one entry, 30 + (60 - 50) / 10 = 31: the starting limit isn't set a second time.
  EXPECT_EQ(w.record->limits, std::vector<float>{31.0F});
}

TEST(DenoiserThread, AJobAfterAGapStartsAFreshStreamWithItsHopOfZeros) {
  // With gain 1 and no delay the runtime passes samples through unchanged, so the zeros at the
  // front can only come from the denoiser's own priming.
  Worker w(40, RuntimeShape{.gain = 1.0F, .delay = 0});
  w.push(0, 960, 0.5F);
  const DenoiseJob first = w.result(1);
  EXPECT_EQ(first.left[0], 0.0F);  // the priming
  EXPECT_FLOAT_EQ(first.left[480], 0.5F);
  w.push(960, 960, 0.25F);  // carries on: no zeros
  const DenoiseJob next = w.result(2);
  // The output runs one hop of 480 behind, so this block opens with the last 480 samples of the
  // first one.
  EXPECT_FLOAT_EQ(next.left[0], 0.5F);
  EXPECT_FLOAT_EQ(next.right[480], 0.25F);
  w.push(4'000, 960, 0.25F);  // a jump: a fresh stream
  const DenoiseJob after_gap = w.result(3);
  EXPECT_EQ(after_gap.at, 4'000U);
  // The previous job ended at 1,920. Had the stream carried on to 4,000, its held-back hop of 0.25
  // would stand here instead of zeros.
  for (std::size_t i = 0; i < 480; ++i) ASSERT_EQ(after_gap.left[i], 0.0F) << i;
  EXPECT_FLOAT_EQ(after_gap.left[480], 0.25F);
}

TEST(DenoiserThread, AtMostEightResultsWaitTheOldestGoingFirst) {
  Worker w(40);
  for (std::uint64_t i = 0; i < 11; ++i) {
    w.push(i * 480, 480, 0.1F);
    // One job at a time, so none is passed over.
    ASSERT_TRUE(wait_for(*w.shared, [](DenoiseShared& s) { return s.jobs.empty(); }));
  }
  // An empty job queue only means the last job was taken, not finished, so the wait is for its
  // result at 10 * 480 = 4,800.
  ASSERT_TRUE(wait_for(*w.shared, [](DenoiseShared& s) { return !s.results.empty() && s.results.back().at == 4'800; }));
  const std::lock_guard guard(w.shared->lock);
  ASSERT_EQ(w.shared->results.size(), 8U);
  // Eleven results came in and eight fit, so those at 0, 480 and 960 were dropped and the one at
  // 1,440 is now the oldest.
  EXPECT_EQ(w.shared->results.front().at, 3U * 480);
  EXPECT_LE(w.shared->spare.size(), kDenoiseSpares);
}

}  // namespace
}  // namespace corvalith::studio
