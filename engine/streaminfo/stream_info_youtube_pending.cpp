/*
 * Waits for the live flag to turn true, then makes a limited number of attempts to put the saved
 * YouTube info on the broadcast. Each attempt loads the saved document and sends the info before
 * it takes the engine state lock; under the lock it loads the document again and saves the
 * outcome. An attempt that is to be repeated leaves the document untouched, so the info is still
 * there for the next attempt or the next go-live.
 */
#include "engine/streaminfo/stream_info_youtube_pending.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/streaminfo/stream_info_apply.hpp"
#include "engine/streaminfo/stream_info_document.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::stream_info"};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

// One pass after a go-live.
async::Task<void> pass(EngineRef engine, std::chrono::milliseconds wait) {
  for (int attempt = 1;; ++attempt) {
    // The wait comes before the first attempt too: 20 attempts 15 s apart take at least 300 s.
    co_await async::sleep_for(wait);
    // A stream that ended during the wait ends the pass, and the info stays saved.
    if (!engine->live_flag().get()) co_return;
    auto trying = apply_youtube_pending(engine);
    if (co_await std::move(trying) == PendingAttempt::Finished || attempt >= kYoutubePendingAttempts) co_return;
  }
}

}  // namespace

async::Task<PendingAttempt> apply_youtube_pending(EngineRef engine) {
  auto loading = load_stream_info(*engine);
  auto doc = co_await std::move(loading);
  if (!doc || !doc->youtube_pending) co_return PendingAttempt::Finished;
  const core::StreamInfo pending = *doc->youtube_pending;
  auto youtube = engine->connectors().connector_for(core::Platform::Youtube);
  if (!youtube) co_return PendingAttempt::Finished;
  ThumbnailInput thumbnail;
  if (pending.thumbnail) {
    auto loading_picture = load_stream_thumbnail(*engine, *pending.thumbnail);
    auto picture = co_await std::move(loading_picture);
    if (picture) {
      thumbnail = std::move(*picture);
    } else {
      // A picture that can't be loaded doesn't stop the attempt; its error goes along in place of
      // the picture.
      thumbnail = std::move(picture.error());
    }
  }
  auto applying = apply_stream_info_platform(pending, std::move(thumbnail), std::move(youtube), core::Platform::Youtube);
  core::PlatformResult result = co_await std::move(applying);
  if (!result.error) {
    base::log_info(kLog, "stream info put on YouTube's live broadcast applied={}", joined(result.applied));
  } else if (result.error->code == "no_broadcast" || result.error->code == "unreachable" ||
             result.error->code == "rate_limited") {
    co_return PendingAttempt::TryAgain;
  } else {
    base::log_warn(kLog, "YouTube refused the stream info saved for going live code={}", result.error->code);
  }
  // The guard lives until the coroutine ends, so it covers the reload, the change and the save.
  // The first load was made without it and may be stale by now.
  auto locking = lock_engine_state(*engine);
  auto guard = co_await std::move(locking);
  auto reloading = load_stream_info(*engine);
  auto again = co_await std::move(reloading);
  // The user may have applied something else meanwhile: then nothing is written.
  if (!again || !again->youtube_pending || !(*again->youtube_pending == pending)) co_return PendingAttempt::Finished;
  // Success and a lasting refusal both get here, so a refused info isn't sent again at the next
  // go-live.
  again->youtube_pending.reset();
  bool replaced = false;
  for (auto& entry : again->history) {
    for (auto& r : entry.results) {
      if (r.platform == core::Platform::Youtube && r.waiting) {
        // Only the first waiting YouTube result is replaced. The reference points into the
        // reloaded document, which is saved below.
        r = result;
        replaced = true;
        break;
      }
    }
    if (replaced) break;
  }
  auto saving = save_stream_info(*engine, std::move(*again));
  (void)co_await std::move(saving);
  co_return PendingAttempt::Finished;
}

async::Task<void> apply_youtube_pending_info(EngineRef engine, std::chrono::milliseconds wait) {
  auto subscribed = engine->live_flag().subscribe();
  if (!subscribed) co_return;
  async::WatchReceiver<bool> live = std::move(*subscribed);
  std::weak_ptr<Engine> weak = engine;
  engine.reset();  // the task must not keep the engine alive
  for (;;) {
    auto changed = co_await live.changed();
    if (!changed) co_return;
    // A change to false wakes the loop as well, but only true starts a pass.
    if (!live.get()) continue;
    auto strong = weak.lock();
    if (!strong) co_return;
    // The strong reference moves into the pass, so between passes the task holds only the weak
    // one.
    auto run = pass(std::move(strong), wait);
    co_await std::move(run);
  }
}

}  // namespace corvalith::engine
