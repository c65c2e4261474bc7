/*
 * Walks encoder candidates over a ladder of output sizes and collects one result per step that
 * ran. Hardware goes first, and whether it passes decides if x264 runs as a comparison at that
 * size or searches for a passing size itself. Every step goes through one lambda, which checks the
 * cancel flag and the deadline, reports progress and appends to the shared list of results.
 * Cancelling discards what was collected, while running late keeps it.
 */
#include "studio/outputs/bench_steps.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::studio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kStreamKbps = 8000;
constexpr std::uint32_t kTallRecordingKbps = 18000;
constexpr std::uint32_t kTallShortSide = 1440;
// Limits only the x264 share of the progress total, not how many x264 steps run.
constexpr std::size_t kX264ProgressCap = 3;

// Widened before multiplying so that the product can't overflow 32 bits.
std::uint64_t pixels(const BenchRung& r) { return static_cast<std::uint64_t>(r.width) * r.height; }

// Fewer pixels, or as many at a lower frame rate.
bool smaller(const BenchRung& a, const BenchRung& b) {
  return pixels(a) < pixels(b) || (pixels(a) == pixels(b) && a.fps < b.fps);
}

std::string step_label(const BenchCandidate& c, const BenchRung& r) {
  return fmt::format("Stress testing {} ({}×{} @ {} fps)…", c.label, r.width, r.height, r.fps);
}

}  // namespace

// Failing to create one is no error for the benchmark: null makes the pictures come from the
// processor.
std::shared_ptr<ziroraraz::Compositor> private_bench_compositor() {
  auto made = ziroraraz::create_compositor();
  if (!made) {
    base::log_debug("the benchmark draws its pictures on the processor: {}", ziroraraz::to_text(made.error()));
    return nullptr;
  }
  return *made;
}

std::uint32_t bench_bitrate_kbps(const BenchJobInput& in) {
  // The shorter side is compared, so a 1440×2560 portrait canvas counts as tall just like
  // 2560×1440.
  const bool tall = std::min(in.canvas_width, in.canvas_height) >= kTallShortSide;
  return in.for_recording && tall ? kTallRecordingKbps : kStreamKbps;
}

std::expected<std::vector<AutoConfigCandidate>, BenchFailure> run_benchmark_steps(
    const BenchJobInput& in, const std::shared_ptr<std::atomic<bool>>& cancel, const BenchProgress& progress,
    const BenchStepsDeps& deps) {
  const auto cancelled = [] { return std::unexpected(BenchFailure{std::string(kBenchCancelled)}); };
  if (cancel->load()) return cancelled();
  const auto candidates = deps.candidates(*cancel);
  // The search for candidates sees the flag too; asking again before the empty check keeps a
  // cancelled search from being reported as a missing encoder.
  if (cancel->load()) return cancelled();
  if (candidates.empty()) return std::unexpected(BenchFailure{std::string(kNoBenchEncoder)});
  const auto ladder = bench_rung_ladder(in.canvas_width, in.canvas_height, in.fps, in.for_recording);
  // At least one step time is left from now, however long the search took: with a 60 s budget, a 1
  // s step and a search ending at 70 s, the deadline is 71 s.
  const auto deadline = std::max(in.started + in.budget, Clock::now() + in.step_time);
  std::vector<BenchCandidate> hardware, x264;
  for (const auto& c : candidates) (is_hardware(c) ? hardware : x264).push_back(c);
  const auto total = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, hardware.size() + std::min(x264.size(), kX264ProgressCap)));
  const std::uint32_t kbps = bench_bitrate_kbps(in);
  BenchRung best = ladder.front();
  BenchWorkloadCache cache;
  const auto compositor = deps.compositor ? deps.compositor() : nullptr;
  std::vector<AutoConfigCandidate> steps;
  std::uint32_t completed = 0;

  enum class Step { Ran, Failed, Cancelled, Late };
  // Runs one step; Ran leaves its result at steps.back().
  auto run = [&](const BenchCandidate& c, const BenchRung& r) {
    if (cancel->load()) return Step::Cancelled;
    // Lateness counts only once a result exists, so a slow start still yields something to
    // recommend from.
    if (!steps.empty() && Clock::now() >= deadline) return Step::Late;
    if (progress) progress(step_label(c, r), steps, completed, total);
    auto m = deps.measure(compositor.get(), cache, c, r, kbps, in.plan, cancel, deps.load);
    if (!m) {
      if (is_hardware(c)) {
        base::log_debug("hardware benchmark step failed label={} error={}", c.label, m.error().message);
      } else {
        base::log_debug("x264 preset benchmark step failed label={} error={}", c.label, m.error().message);
      }
      return Step::Failed;
    }
    // A measurement has three outcomes: an error, which is logged and skipped; an empty value,
    // meaning cancelled; and a result.
    if (!*m) return Step::Cancelled;
    steps.push_back(std::move(**m));
    ++completed;
    if (progress) progress(step_label(c, r), steps, completed, total);
    return Step::Ran;
  };

  bool hardware_passed = false;
  for (const auto& c : hardware) {
    bool late = false;
    for (const auto& r : ladder) {
      const Step s = run(c, r);
      if (s == Step::Cancelled) return cancelled();
      if (s == Step::Late) late = true;
      // Only a step that ran without passing leads to the next size down. A candidate that fails
      // to run is dropped at once.
      if (s != Step::Ran) break;
      if (steps.back().passed) {
        best = r;
        hardware_passed = true;
        break;
      }
    }
    // No further hardware candidate starts unless a whole step still fits before the deadline.
    if (late || Clock::now() + in.step_time > deadline) break;
  }

  if (hardware_passed) {
    for (std::string_view preset : {"veryfast", "superfast"}) {
      for (const auto& c : x264) {
        if (c.preset != preset) continue;
        // Only a cancel matters here; a comparison that fails or comes too late is simply left
        // out.
        if (run(c, best) == Step::Cancelled) return cancelled();
      }
    }
  } else {
    // No hardware passed, so best is still the ladder's first rung. Rungs that aren't smaller, or
    // are already listed, are dropped.
    std::vector<BenchRung> rungs{best};
    for (const auto& r : ladder) {
      if (smaller(r, best) && std::find(rungs.begin(), rungs.end(), r) == rungs.end()) rungs.push_back(r);
    }
    bool done = false;
    for (const auto& r : rungs) {
      for (const auto& c : x264) {
        const Step s = run(c, r);
        if (s == Step::Cancelled) return cancelled();
        if (s == Step::Late) {
          done = true;
          break;
        }
        // Ran is tested first because after a failed step the last entry belongs to an earlier
        // one.
        if (s == Step::Ran && steps.back().passed) {
          done = true;
          break;
        }
      }
      if (done) break;
    }
  }
  // Catches a cancel that arrived while the last step was finishing.
  if (cancel->load()) return cancelled();
  if (steps.empty()) return std::unexpected(BenchFailure{std::string(kEveryBenchStepFailed)});
  return steps;
}

}  // namespace corvalith::studio
