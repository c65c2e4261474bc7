/*
 * Swaps audio blocks with a denoising worker through `DenoiseShared` and mixes its results into
 * the output, one `process_plugin_block` call per block. Positions tie the two together: `out_at`
 * counts the samples put through, each job carries it as `at`, and a cleaned sample is used 2,048
 * positions later. With the model's own 1,920 samples that equals the dry line's 3,968, so wet and
 * dry samples of one index are the same moment. The queues and counters in `Plugin` are also used
 * outside the lock, so calls on one `Plugin` must not overlap.
 */
#include "studio/services/denoise_plugin.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "base/log.hpp"
#include "studio/services/denoise_runtime.hpp"

namespace corvalith::studio {
namespace {

constexpr base::LogTarget kTarget{"corvalith::denoise"};
constexpr std::size_t kWetRoom = 4'096;
// The delay's 3,968 samples plus one block of 1,024, since a block is pushed before the same
// number is popped.
constexpr std::size_t kDryRoom = 4'992;
constexpr std::size_t kScratchRoom = 1'024;

// Under the lock: queues the block at `at`, leaving at most two older jobs waiting.
void hand_over(DenoiseShared& s, std::span<const float> left, std::span<const float> right, std::uint64_t at) {
  while (s.jobs.size() > kDenoiseWaitingJobs) recycle_buffers(s, take_oldest(s.jobs));
  // A job dropped above leaves a gap in the positions, which `collect_results` later answers with
  // a new wet stream.
  DenoiseBuffers b = take_buffers(s);
  b.left.assign(left.begin(), left.end());
  b.right.assign(right.begin(), right.end());
  s.jobs.push_back(DenoiseJob{std::move(b.left), std::move(b.right), at});
}

// Under the lock: every cleaned block into the wet queues; one that does not carry
// on from them starts a new wet stream whose first 1,920 samples are not used.
void collect_results(Plugin& p, DenoiseShared& s) {
  for (DenoiseJob& r : s.results) {
    // With the queue ending at 8,192, a result at 8,704 means a lost block: joining them would
    // shift every later wet sample against the dry line.
    if (!p.have_wet_stream || r.at != p.wet_at + p.wet[0].size()) {
      p.wet[0].clear();
      p.wet[1].clear();
      p.wet_at = r.at;
      p.wet_valid_from = r.at + kDenoiseExpectedLatency;
      p.have_wet_stream = true;
    }
    p.wet[0].push(r.left);
    p.wet[1].push(r.right);
    recycle_buffers(s, std::move(r));
  }
  s.results.clear();
}

// Whether the wet queues cover this block: they hold n samples starting exactly
// where the dry line's output stands in the cleaned stream, past its warm-up.
bool wet_covers(Plugin& p, std::size_t n) {
  // Below 2,048 the unsigned subtraction for `start` would wrap.
  if (p.out_at < kDenoiseLateness || !p.have_wet_stream) return false;
  const std::uint64_t start = p.out_at - kDenoiseLateness;
  if (p.wet_at < start) {
    // A short queue gives up only what it has, so `wet_at` stays behind `start` and the block
    // counts as uncovered.
    const std::uint64_t gone = std::min<std::uint64_t>(start - p.wet_at, p.wet[0].size());
    (void)p.wet[0].drop(gone);
    (void)p.wet[1].drop(gone);
    p.wet_at += gone;
  }
  // In a stream begun at 0, a block at 3,584 needs wet samples from 1,536, still warm-up; the one
  // at 4,096 needs 2,048 and is covered.
  return p.wet_at == start && p.wet[0].size() >= n && p.wet[1].size() >= n && start >= p.wet_valid_from;
}

}  // namespace

Plugin make_plugin(std::shared_ptr<DenoiseShared> shared, std::uint32_t strength, DenoiseClock::time_point made) {
  Plugin p;
  p.shared = std::move(shared);
  for (std::size_t c = 0; c < 2; ++c) {
    p.wet[c] = SampleQueue(kWetRoom);
    p.dry[c] = SampleQueue(kDryRoom);
    p.dry[c].push_zeros(kDenoiseDryDelay);
    // Reserved here so that blocks of up to 1,024 samples don't allocate on the audio thread.
    p.dry_scratch[c].reserve(kScratchRoom);
  }
  p.made = made;
  p.strength = strength;
  return p;
}

std::uint64_t plugin_latency(const Plugin& p) {
  if (p.failed_init || p.shared == nullptr) return 0;
  // Holds even after giving up, because the dry line's samples are then still handed over.
  if (p.ever_wet) return kDenoiseDryDelay;
  // Asked from the audio thread too: a busy lock counts as a worker still going.
  const std::unique_lock held(p.shared->lock, std::try_to_lock);
  return held.owns_lock() && p.shared->failed ? 0 : kDenoiseDryDelay;
}

bool set_plugin_strength(Plugin& p, std::uint32_t strength) {
  if (p.gave_up || p.shared == nullptr) return false;
  {
    const std::lock_guard guard(p.shared->lock);
    if (p.shared->failed) return false;
    // Compares the strength as asked, not as clamped: 250 followed by 100 is sent twice, as 100
    // both times.
    if (strength == p.strength) return true;
    p.strength = strength;
    p.shared->strength = std::clamp<std::uint32_t>(strength, 1, 100);
    p.shared->strength_changed = true;
  }
  p.shared->wake.notify_one();
  return true;
}

bool process_plugin_block(Plugin& p, std::span<float> left, std::span<float> right, DenoiseClock::time_point now) {
  if (p.gave_up || p.shared == nullptr) return false;
  const std::size_t n = std::min(left.size(), right.size());
  left = left.first(n);
  right = right.first(n);

  bool running = true;  // a busy lock: the worker is at it
  {
    // The audio thread never waits here. When the lock is busy the block isn't queued, but wet
    // samples collected earlier can still cover it.
    std::unique_lock held(p.shared->lock, std::try_to_lock);
    if (held.owns_lock()) {
      DenoiseShared& s = *p.shared;
      if (s.failed) {
        p.failed_init = !p.ever_wet;
        p.gave_up = true;
        // Leaves before the dry line takes this block, so the remainder ends right where the
        // untouched block begins.
        return false;
      }
      running = s.ready;
      if (running) hand_over(s, left, right, p.out_at);
      collect_results(p, s);
      held.unlock();
      if (running) s.wake.notify_one();
    }
  }
  // Going wet is what counts, not `ready`: 9,999 ms after the making the block still goes out dry,
  // at 10 s the plug-in gives up.
  if (!p.ever_wet && now - p.made >= p.ready_within) {
    base::log_warn(kTarget, "the strong noise removal didn't get ready: the light one takes over");
    p.gave_up = true;
    p.failed_init = true;
    return false;
  }

  for (std::size_t c = 0; c < 2; ++c) {
    p.dry[c].push(c == 0 ? left : right);
    p.dry_scratch[c].resize(n);
    (void)p.dry[c].pop(p.dry_scratch[c]);
  }

  const bool covered = running && wet_covers(p, n);
  bool wet_now = false;
  if (covered) {
    p.ever_wet = true;
    p.judged += n;
    if (p.dry_hold == 0) {
      wet_now = true;
    } else {
      // Only covered blocks use up the hold: 6,144 samples are twelve blocks of 512, and the
      // thirteenth fades in.
      p.dry_hold -= std::min<std::uint64_t>(p.dry_hold, n);
    }
  } else if (p.ever_wet) {
    // Each uncovered block starts the hold afresh, so a worker that is late now and then doesn't
    // make the sound flip back and forth.
    p.dry_hold = kDenoiseDryHold;
    p.judged += n;
    // Covered blocks that are merely held dry don't count here, only those whose wet samples were
    // missing.
    p.dry_run += n;
  }
  if (p.judged >= kDenoiseJudgedWindow) {
    // More than a fifth of the window dry: the worker can't keep up here.
    if (p.dry_run * 5 > p.judged) {
      // This block is still finished and returns true; the next call returns false. Of 480,000
      // samples, 96,000 dry are accepted and 96,001 are not.
      p.gave_up = true;
      base::log_warn(kTarget, "the strong noise removal is too slow for this computer dry_pct={}",
                     p.dry_run * 100 / p.judged);
    }
    p.judged = 0;
    p.dry_run = 0;
  }

  for (std::size_t c = 0; c < 2; ++c) {
    const std::span<float> out = c == 0 ? left : right;
    const std::vector<float>& d = p.dry_scratch[c];
    const SampleQueue& w = p.wet[c];
    for (std::size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      if (covered && wet_now) {
        out[i] = p.was_wet ? w[i] : d[i] + t * (w[i] - d[i]);
      } else if (covered) {
        out[i] = p.was_wet ? w[i] + t * (d[i] - w[i]) : d[i];
      } else if (p.was_wet) {
        // Carries on from the last wet sample, fading the step out over 480 samples.
        const float fade = std::max(0.0F, 1.0F - static_cast<float>(i) / static_cast<float>(kDenoiseStepFade));
        // There are no wet samples to crossfade with, so the step itself fades: with a last sample
        // of 0.5 and `d[0]` of 0.2, sample 0 is 0.5 and sample 240 is its dry value plus 0.15.
        out[i] = d[i] + fade * (p.last[c] - d[0]);
      } else {
        out[i] = d[i];
      }
    }
    if (n > 0) p.last[c] = out[n - 1];
  }
  // Advances whether or not the block was queued, which is how a skipped block shows up as a gap.
  p.out_at += n;
  p.was_wet = wet_now;
  return true;
}

std::optional<ziroraraz::BufferedSound> take_plugin_remainder(Plugin& p) {
  if (p.failed_init || !p.ever_wet) return std::nullopt;
  ziroraraz::BufferedSound s;
  s.left = p.dry[0].take_all();
  s.right = p.dry[1].take_all();
  return s;
}

void release_plugin(Plugin& p) {
  if (p.shared == nullptr) return;
  {
    const std::lock_guard guard(p.shared->lock);
    p.shared->stop = true;
  }
  // The guard's scope has ended by now: the reset below may destroy the shared state, and its
  // mutex must not be locked then.
  p.shared->wake.notify_one();
  p.shared.reset();
}

// Prints only the type name for the shared state, so it needs no lock, and sizes instead of
// samples for the queues.
std::string plugin_debug_form(const Plugin& p) {
  return fmt::format(
      "Plugin {{ shared: DenoiseShared, wet: [{}, {}], wet_at: {}, wet_valid_from: {}, have_wet_stream: {}, "
      "ever_wet: {}, out_at: {}, dry: [{}, {}], dry_scratch: [{}, {}], was_wet: {}, dry_hold: {}, judged: {}, "
      "dry_run: {}, gave_up: {}, failed_init: {}, last: [{}, {}], made: {} ns, ready_within: {} s, strength: {} }}",
      p.wet[0].size(), p.wet[1].size(), p.wet_at, p.wet_valid_from, p.have_wet_stream, p.ever_wet, p.out_at,
      p.dry[0].size(), p.dry[1].size(), p.dry_scratch[0].size(), p.dry_scratch[1].size(), p.was_wet, p.dry_hold,
      p.judged, p.dry_run, p.gave_up, p.failed_init, p.last[0], p.last[1],
      std::chrono::duration_cast<std::chrono::nanoseconds>(p.made.time_since_epoch()).count(),
      std::chrono::duration_cast<std::chrono::seconds>(p.ready_within).count(), p.strength);
}

}  // namespace corvalith::studio
