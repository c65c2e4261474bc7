#include "studio/services/denoise_plugin.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "base/testing/log_capture.hpp"
#include "studio/services/block_denoiser.hpp"
#include "studio/services/denoise_runtime_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBlock = 512;
const DenoiseClock::time_point kMade{};

float input_at(std::uint64_t k) { return 0.4F * std::sin(0.013F * static_cast<float>(k)) + 0.05F; }
// What the dry line puts out at output position q.
float dry_at(std::uint64_t q) { return q >= kDenoiseDryDelay ? input_at(q - kDenoiseDryDelay) : 0.0F; }

// The test stands in for the worker thread, in step with the plug-in: it cleans
// every queued job with a runtime of its own (halving, 1,920 samples late in all)
// and hands the results back, now or later.
struct Harness {
  std::shared_ptr<DenoiseShared> shared = make_denoise_shared();
  Plugin plugin = make_plugin(shared, 40, kMade);
  BlockDenoiser cleaner = make_block_denoiser(
      std::move(*testing::delay_runtime_maker({}, std::make_shared<testing::RuntimeRecord>())(DenoiseRuntimeParams{})),
      40);
  std::vector<DenoiseJob> held_back;
  std::array<std::vector<float>, 2> out;

  Harness() { shared->ready = true; }

  // One block at the plug-in's position; its left output.
  std::vector<float> block(DenoiseClock::time_point now = kMade + 1s) {
    std::vector<float> l(kBlock);
    std::vector<float> r(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) l[i] = r[i] = input_at(plugin.out_at + i);
    processed = process_plugin_block(plugin, l, r, now);
    return l;
  }

  // Cleans the waiting jobs; `hold` keeps their results back, `drop` loses them.
  void serve(bool hold = false, bool drop = false) {
    const std::lock_guard guard(shared->lock);
    while (!shared->jobs.empty()) {
      DenoiseJob job = take_oldest(shared->jobs);
      if (drop) continue;
      const std::array<std::span<float>, 2> slices{std::span(job.left), std::span(job.right)};
      denoise_block(cleaner, slices);
      held_back.push_back(std::move(job));
    }
    if (hold) return;
    for (DenoiseJob& j : held_back) shared->results.push_back(std::move(j));
    held_back.clear();
  }

  // Blocks in step with the worker until out_at reaches `until`.
  void run_until(std::uint64_t until) {
    while (plugin.out_at < until) {
      (void)block();
      serve();
    }
  }

  bool processed = false;
};

TEST(DenoisePlugin, ItPutsOutTheDryLineUntilTheWetSamplesAreDueThenFadesIntoThem) {
  Harness h;
  EXPECT_EQ(plugin_latency(h.plugin), kDenoiseDryDelay);
  std::vector<float> all;
  while (h.plugin.out_at < 6'144) {
    const std::uint64_t at = h.plugin.out_at;
    const std::vector<float> l = h.block();
    ASSERT_TRUE(h.processed);
    h.serve();
    for (std::size_t i = 0; i < kBlock; ++i) {
      const float d = dry_at(at + i);
      const float t = static_cast<float>(i) / kBlock;
      // 1,920 samples of warm-up are past at 4,096 (the first block whose wet ones are due).
      const float want = at < 4'096 ? d : at == 4'096 ? d + t * (0.5F * d - d) : 0.5F * d;
      ASSERT_NEAR(l[i], want, 1e-6F) << at + i;
    }
  }
  EXPECT_TRUE(h.plugin.ever_wet);
  EXPECT_EQ(plugin_latency(h.plugin), kDenoiseDryDelay);
  const auto rest = take_plugin_remainder(h.plugin);
  ASSERT_TRUE(rest);
  ASSERT_EQ(rest->left.size(), kDenoiseDryDelay);
  EXPECT_FLOAT_EQ(rest->left.back(), input_at(h.plugin.out_at - 1));
  EXPECT_FLOAT_EQ(rest->right.front(), input_at(h.plugin.out_at - kDenoiseDryDelay));
}

TEST(DenoisePlugin, ALateWorkerGivesAStepThatFadesOverFourHundredEightySamplesThen6144SamplesStayDry) {
  Harness h;
  h.run_until(8'192);
  ASSERT_TRUE(h.plugin.was_wet);
  // Results held back for six blocks: from the fifth on, the wet samples are not there.
  std::vector<std::vector<float>> late;
  std::vector<std::uint64_t> at;
  for (int i = 0; i < 6; ++i) {
    at.push_back(h.plugin.out_at);
    late.push_back(h.block());
    h.serve(true);
  }
  h.serve();
  const float last = late[3].back();
  EXPECT_FLOAT_EQ(late[3].back(), 0.5F * dry_at(at[3] + kBlock - 1));  // still wet
  EXPECT_FLOAT_EQ(late[4][0], last);                                   // carries on from the last wet sample
  for (std::size_t i = 480; i < kBlock; ++i) EXPECT_FLOAT_EQ(late[4][i], dry_at(at[4] + i)) << i;
  EXPECT_NEAR(late[4][240], dry_at(at[4] + 240) + 0.5F * (last - dry_at(at[4])), 1e-6F);
  // Covered again, but held dry for 6,144 samples (12 blocks), then faded back in.
  for (int b = 0; b < 14; ++b) {
    const std::uint64_t from = h.plugin.out_at;
    const std::vector<float> l = h.block();
    h.serve();
    for (std::size_t i = 0; i < kBlock; i += 97) {
      const float d = dry_at(from + i);
      const float t = static_cast<float>(i) / kBlock;
      const float want = b < 12 ? d : b == 12 ? d + t * (0.5F * d - d) : 0.5F * d;
      ASSERT_NEAR(l[i], want, 1e-6F) << "block " << b << " sample " << i;
    }
  }
}

TEST(DenoisePlugin, AGapInTheResultsRestartsTheWetStreamAndItsFirst1920SamplesAreNotUsed) {
  Harness h;
  h.run_until(8'192);
  (void)h.block();
  h.serve(false, true);  // this block's job is lost
  const std::uint64_t restart = h.plugin.out_at;
  (void)h.block();
  h.serve();
  (void)h.block();  // takes the result after the gap
  h.serve();
  EXPECT_EQ(h.plugin.wet_at, restart);
  EXPECT_EQ(h.plugin.wet_valid_from, restart + 1'920);
  const auto dry_after = [&](std::uint64_t wet_start) {
    h.run_until(wet_start + kDenoiseLateness);
    const std::uint64_t before = h.plugin.dry_run;
    (void)h.block();
    h.serve();
    return h.plugin.dry_run > before;
  };
  EXPECT_TRUE(dry_after(restart + 1'536));   // inside the warm-up: uncovered
  EXPECT_FALSE(dry_after(restart + 2'048));  // past it: covered (held dry a while)
}

TEST(DenoisePlugin, AWorkerThatNeverGetsReadyIsGivenUpTenSecondsAfterTheMaking) {
  base::testing::LogCapture log("corvalith::denoise");
  Harness h;
  {
    const std::lock_guard guard(h.shared->lock);
    h.shared->ready = false;
  }
  const std::vector<float> l = h.block(kMade + 9'999ms);
  EXPECT_TRUE(h.processed);
  EXPECT_EQ(l[0], 0.0F);  // the dry line's silence
  EXPECT_EQ(plugin_latency(h.plugin), kDenoiseDryDelay);
  (void)h.block(kMade + 10s);
  EXPECT_FALSE(h.processed);
  EXPECT_TRUE(h.plugin.gave_up);
  EXPECT_EQ(plugin_latency(h.plugin), 0U);
  EXPECT_FALSE(take_plugin_remainder(h.plugin));
  EXPECT_EQ(log.count("warning the strong noise removal didn't get ready: the light one takes over"), 1U);
  (void)h.block(kMade + 11s);
  EXPECT_FALSE(h.processed);
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST(DenoisePlugin, AFailedWorkerIsGivenUpAndOnlyAPlugInThatWentWetHandsItsDryLineOver) {
  for (const bool went_wet : {false, true}) {
    Harness h;
    if (went_wet) h.run_until(6'144);
    {
      const std::lock_guard guard(h.shared->lock);
      h.shared->failed = true;
    }
    (void)h.block();
    EXPECT_FALSE(h.processed) << went_wet;
    EXPECT_EQ(h.plugin.failed_init, !went_wet);
    EXPECT_EQ(plugin_latency(h.plugin), went_wet ? kDenoiseDryDelay : 0U);
    const auto rest = take_plugin_remainder(h.plugin);
    EXPECT_EQ(rest.has_value(), went_wet);
    if (rest) {
      EXPECT_EQ(rest->right.size(), kDenoiseDryDelay);
    }
    EXPECT_FALSE(set_plugin_strength(h.plugin, 70));
  }
}

TEST(DenoisePlugin, AWorkerThatFallsBehindForGoodIsGivenUpWithItsDryShare) {
  base::testing::LogCapture log("corvalith::denoise");
  Harness h;
  h.run_until(6'144);
  ASSERT_TRUE(h.plugin.ever_wet);
  // From now on every result is six blocks late: past the 2,048 samples allowed.
  std::vector<DenoiseJob> delayed;
  int blocks = 0;
  while (h.processed && blocks < 2'000) {
    (void)h.block();
    ++blocks;
    h.serve(true);
    for (DenoiseJob& j : h.held_back) delayed.push_back(std::move(j));
    h.held_back.clear();
    if (delayed.size() > 6) {
      const std::lock_guard guard(h.shared->lock);
      h.shared->results.push_back(std::move(delayed.front()));
      delayed.erase(delayed.begin());
    }
  }
  EXPECT_TRUE(h.plugin.gave_up);
  EXPECT_LE(blocks * kBlock, kDenoiseJudgedWindow + 2 * kBlock);
  EXPECT_EQ(log.count("the strong noise removal is too slow for this computer dry_pct="), 1U);
  EXPECT_FALSE(log.contains("dry_pct=100"));  // the window's first blocks were wet
}

TEST(DenoisePlugin, TheJudgingWindowGivesUpOnlyOnMoreThanAFifthDry) {
  struct Case {
    std::uint64_t dry_before;
    bool gives_up;
    const char* logged;
  };
  const Case cases[] = {{96'000, false, ""}, {96'001, true, "dry_pct=20"}, {240'000, true, "dry_pct=50"}};
  for (const Case& c : cases) {
    base::testing::LogCapture log("corvalith::denoise");
    Harness h;
    h.run_until(16'384);  // wet, past any hold
    h.plugin.judged = kDenoiseJudgedWindow - kBlock;
    h.plugin.dry_run = c.dry_before;
    (void)h.block();  // a wet one closes the window
    EXPECT_TRUE(h.processed);
    EXPECT_EQ(h.plugin.gave_up, c.gives_up) << c.dry_before;
    EXPECT_EQ(h.plugin.judged, 0U);
    EXPECT_EQ(h.plugin.dry_run, 0U);
    if (c.gives_up) {
      EXPECT_TRUE(log.contains(c.logged)) << c.dry_before;
    }
    h.serve();
    (void)h.block();
    EXPECT_EQ(h.processed, !c.gives_up);
  }
}

TEST(DenoisePlugin, StrengthReachesTheWorkerClampedAndOnlyWhenItChanges) {
  Harness h;
  struct Step {
    std::uint32_t asked;
    bool sent;
    std::uint32_t worker_gets;
  };
  const Step steps[] = {{0, true, 1}, {0, false, 1}, {250, true, 100}, {100, true, 100}, {40, true, 40}};
  for (const Step& s : steps) {
    EXPECT_TRUE(set_plugin_strength(h.plugin, s.asked));
    const std::lock_guard guard(h.shared->lock);
    EXPECT_EQ(h.shared->strength_changed, s.sent) << s.asked;
    EXPECT_EQ(h.shared->strength, s.worker_gets) << s.asked;
    h.shared->strength_changed = false;
  }
}

TEST(DenoisePlugin, AWorkerThatTakesNothingFindsAtMostThreeJobsTheNewestOnes) {
  Harness h;
  for (int i = 0; i < 20; ++i) (void)h.block();
  const std::lock_guard guard(h.shared->lock);
  ASSERT_EQ(h.shared->jobs.size(), 3U);
  EXPECT_EQ(h.shared->jobs.front().at, 17 * kBlock);
  EXPECT_EQ(h.shared->jobs.back().at, 19 * kBlock);
  EXPECT_LE(h.shared->spare.size(), kDenoiseSpares);
}

}  // namespace
}  // namespace corvalith::studio
