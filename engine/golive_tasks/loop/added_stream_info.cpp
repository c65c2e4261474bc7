/*
 * Gives the newest saved stream info to the platforms of destinations added during a stream.
 * spawn_added_stream_info picks the platforms and starts the task, which stops early if the info
 * is old or no platform accepted it. If YouTube was added, the task then retries its waiting info
 * until that finishes, the stream ends or the attempts run out.
 */
#include "engine/golive_tasks/loop/added_stream_info.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/clock.hpp"
#include "engine/golive/destination_platform.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/streaminfo/stream_info_apply.hpp"
#include "engine/streaminfo/stream_info_document.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

// An entry stamped in the future counts as recent; the difference saturates.
bool recent(std::int64_t at, std::int64_t now) {
  now = std::max<std::int64_t>(now, 0);
  if (at >= now) return true;
  // With a negative stamp, now - at could pass the largest 64-bit value. Such an age is far beyond
  // the limit, so the answer is false without subtracting.
  if (at < 0 && now > std::numeric_limits<std::int64_t>::max() + at) return false;
  // An age of exactly twelve hours, 43,200,000 ms, is no longer recent.
  return now - at < kAddedInfoRecentMs;
}

}  // namespace

async::Task<void> added_stream_info_task(std::vector<core::Platform> platforms, EngineRef engine, bool youtube_added,
                                         std::chrono::milliseconds wait) {
  auto loading = load_stream_info(*engine);
  auto saved = co_await std::move(loading);
  if (!saved || saved->history.empty()) co_return;
  const auto& newest = saved->history.front();
  const bool accepted = std::ranges::any_of(newest.results, [](const core::PlatformResult& r) { return r.ok; });
  if (!accepted || !recent(newest.at, engine->clock().now_unix_ms())) co_return;
  auto applying = apply_stream_info_all(engine, newest.info, std::move(platforms), "added mid-stream");
  if (auto applied = co_await std::move(applying); !applied) {
    // A failure is only logged, and the YouTube attempts below still run.
    base::log_warn(kLog, "couldn't give the title and category to a destination added mid-stream error={}",
                   to_text(applied.error()));
  }
  if (!youtube_added) co_return;
  for (int attempt = 0; attempt < kYoutubePendingAttempts; ++attempt) {
    co_await async::sleep_for(wait);
    // Checked after the sleep, so a stream that ended during the wait gets no further attempt.
    if (!any_hub_live(engine->golive())) co_return;
    auto trying = apply_youtube_pending(engine);
    if (co_await std::move(trying) == PendingAttempt::Finished) co_return;
  }
}

void spawn_added_stream_info(EngineRef engine, const std::vector<golive::DestinationConfig>& added) {
  std::vector<core::Platform> platforms;
  for (const auto& d : added) {
    if (auto p = destination_platform(d.kind)) platforms.push_back(*p);
  }
  if (platforms.empty()) return;
  const bool youtube = std::ranges::find(platforms, core::Platform::Youtube) != platforms.end();
  // Taken before engine is moved into the task's arguments.
  auto executor = engine->executor();
  async::spawn(executor, "golive added stream info",
               added_stream_info_task(std::move(platforms), std::move(engine), youtube));
}

}  // namespace corvalith::engine
