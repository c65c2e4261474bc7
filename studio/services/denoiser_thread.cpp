/*
 * Runs the worker: it makes the runtime, reports ready or failed through the shared state, then
 * takes jobs oldest first, cleans them in place and queues them as results. The lock is held while
 * the queues and flags are touched and released during the processing itself. A stop flag, seen
 * before or after a block, ends the loop.
 */
#include "studio/services/denoiser_thread.hpp"

#include <array>
#include <optional>
#include <span>

#include "base/log.hpp"
#include "studio/services/block_denoiser.hpp"
#include "ziroraraz/engine/frame/frame_thread.hpp"

namespace corvalith::studio {
namespace {

constexpr base::LogTarget kTarget{"corvalith::denoise"};

}  // namespace

DenoiseRuntimeParams denoise_runtime_params(std::uint32_t strength) {
  DenoiseRuntimeParams p;
  p.attenuation_limit_db = attenuation_limit_db(strength);
  return p;
}

void run_denoiser_thread(std::shared_ptr<DenoiseShared> shared, std::uint32_t strength,
                         const DenoiseRuntimeMaker& make_runtime) {
  ziroraraz::set_frame_thread_priority();
  // An empty maker is turned into an error, as calling it would throw out of the thread.
  std::expected<DenoiseRuntimePtr, std::string> made =
      make_runtime ? make_runtime(denoise_runtime_params(strength))
                   : std::unexpected(std::string("no neural network runtime in this build"));
  if (made && *made == nullptr) made = std::unexpected(std::string("the runtime came back empty"));
  if (!made) {
    base::log_warn(kTarget, "the strong noise removal couldn't start error={}", made.error());
    const std::lock_guard guard(shared->lock);
    shared->failed = true;
    return;
  }
  const DenoiseRuntime& runtime = **made;
  // With a hop of 480, a look-ahead of 2 and an FFT size of 960 this is 480 * 2 + 960 = 1,920.
  // Another result is only logged and the worker carries on.
  const std::uint64_t latency = std::uint64_t{runtime.hop()} * runtime.look_ahead() + std::uint64_t{runtime.fft_size()};
  if (latency != kDenoiseExpectedLatency) {
    base::log_warn(kTarget, "the noise removal's model has another delay latency={}", latency);
  }
  BlockDenoiser denoiser = make_block_denoiser(std::move(*made), strength);
  std::optional<std::uint64_t> next_at;  // where the previous job ended

  std::unique_lock held(shared->lock);
  shared->ready = true;
  while (true) {
    if (shared->stop) return;
    std::optional<DenoiseJob> job;
    std::optional<std::uint32_t> new_strength;
    if (!shared->jobs.empty()) {
      job = take_oldest(shared->jobs);
      // A pending strength is taken along with the job, so it applies before that block is
      // cleaned.
      if (shared->strength_changed) new_strength = shared->strength;
      shared->strength_changed = false;
    } else if (shared->strength_changed) {
      new_strength = shared->strength;
      shared->strength_changed = false;
    } else {
      // Waking proves nothing by itself, so the loop looks at the state again.
      shared->wake.wait(held);
      continue;
    }
    // The audio side only tries the lock, so holding it through a block would make those tries
    // fail.
    held.unlock();
    if (new_strength && *new_strength != denoiser.strength) {
      denoiser.runtime->set_attenuation_limit(attenuation_limit_db(*new_strength));
      denoiser.strength = *new_strength;
    }
    if (!job) {
      held.lock();
      continue;
    }
    // A job at 960 after one of 960 samples at 0 carries on; one at 4,000 doesn't, and old samples
    // must not run into it.
    if (next_at && job->at != *next_at) restart_block_denoiser(denoiser);
    next_at = job->at + job->left.size();
    const std::array<std::span<float>, 2> slices{std::span(job->left), std::span(job->right)};
    denoise_block(denoiser, slices);
    held.lock();
    if (shared->stop) return;
    // With eight results waiting the oldest gives way, which keeps the queue within its reserved
    // room.
    if (shared->results.size() >= kDenoiseResults) recycle_buffers(*shared, take_oldest(shared->results));
    shared->results.push_back(std::move(*job));
  }
}

}  // namespace corvalith::studio
