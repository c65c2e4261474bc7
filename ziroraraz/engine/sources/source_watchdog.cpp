#include "ziroraraz/engine/sources/source_watchdog.hpp"

#include "base/async/thread_name.hpp"

#include <algorithm>
#include <thread>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};
constexpr std::uint64_t kPassEvery = kNanosPerSecond;

struct ReopenJob {
  SourceId id = 0;
  std::uint64_t ticket = 0;
  SourceSpec spec;
  std::string why;
};

std::optional<std::string> needs_reopen(const SourceEntry& e, std::uint64_t now) {
  if (!e.feed) return e.faulted ? "it stopped with a fault" : "it isn't running";
  const auto progress = e.feed->progress();
  if (progress.error) return "it reports an error: " + *progress.error;
  if (e.has_sent_frames && !progress.on_changes && progress.delivered == e.last_frame_count &&
      now > e.last_progress_at + kStalledAfter) {
    return "it stopped sending pictures";
  }
  return std::nullopt;
}

void run_reopen(std::shared_ptr<EngineShared> shared, ReopenJob job) {
  std::shared_ptr<PictureFeed> feed;
  std::optional<std::string> error;
  if (!shared->stop_requested.load()) {
    base::log_warn(kTarget, "the watchdog starts a source again source={} why={}", job.id, job.why);
    try {
      auto opened = shared->services.open_device
                        ? shared->services.open_device(job.spec, shared->state.params)
                        : EngineResult<std::shared_ptr<PictureFeed>>(
                              std::unexpected(not_available("capturing screens, windows, cameras and sound")));
      if (opened) {
        feed = std::move(*opened);
      } else {
        error = engine_error_text(opened.error());
      }
    } catch (const std::exception& e) {
      error = std::string("reopening it failed: ") + e.what();
    } catch (...) {
      error = "reopening it failed: a fault";
    }
  }
  std::shared_ptr<PictureFeed> replaced;
  {
    std::lock_guard guard(shared->lock);
    auto it = shared->state.sources.find(job.id);
    if (it != shared->state.sources.end() && it->second.reopen_in_flight && it->second.reopen_ticket == job.ticket &&
        !shared->stop_requested.load()) {
      auto& e = it->second;
      e.reopen_in_flight = false;
      const auto now = shared->clock->now_ns();
      if (feed) {
        replaced = std::move(e.feed);
        e.feed = std::move(feed);
        e.faulted = false;
        e.error_text.reset();
        e.status_text.reset();
        e.last_frame_count = 0;
        e.last_progress_at = now;
        e.next_retry_at = now + reopen_backoff(e.kind, true, 0);
        e.reopen_tries = 0;
        e.trouble.reset();
        shared->state.reopen_successes++;
        const auto name = source_name_of(shared->state, job.id);
        note_reopened_source(shared->state.recent_reopens, name);
        if (e.mic_notice_pending) {
          e.mic_notice_pending = false;
          post_engine_notice(shared->state.engine_notices, mic_notice(name, true, elapsed_ns(e.mic_out_since, now)));
        }
      } else {
        e.error_text = error;
        e.trouble = SourceTrouble{SourceNoticeKind::WontStart, error.value_or(""), now};
        e.next_retry_at = now + reopen_backoff(e.kind, e.has_sent_frames, e.reopen_tries);
        e.reopen_tries++;
        base::log_warn(kTarget, "the source didn't start again; it's tried later source={} error={}", job.id,
                       error.value_or(""));
      }
    }
  }
  replaced.reset();  // released outside the lock: a feed's release may join a thread
  shared->reopen_workers.fetch_sub(1);
}

}  // namespace

std::string source_name_of(const EngineState& state, SourceId id) {
  for (const auto& [n, ids] : state.source_ids_by_name) {
    if (ids.first == id) return n;
  }
  return {};
}

std::uint64_t reopen_backoff(SourceKind kind, bool had_worked, std::uint32_t tries) {
  if (kind == SourceKind::Camera) {
    constexpr std::uint64_t kSteps[] = {1, 2, 4};
    return (tries < 3 ? kSteps[tries] : 5) * kNanosPerSecond;
  }
  if (kind == SourceKind::MicrophoneAudio && had_worked) {
    constexpr std::uint64_t kStepsMs[] = {100, 250, 500, 1000, 2000};
    return (tries < 5 ? kStepsMs[tries] : 3000) * kNanosPerMilli;
  }
  const std::uint64_t s = tries >= 5 ? 60 : std::min<std::uint64_t>(60, 2ULL << tries);
  return s * kNanosPerSecond;
}

void run_source_watchdog(const std::shared_ptr<EngineShared>& owner, std::uint64_t now) {
  auto& shared = *owner;
  std::vector<ReopenJob> jobs;
  std::vector<ParkedSource> dropped;
  std::vector<SourceId> mics_out;
  {
    std::lock_guard guard(shared.lock);
    auto& parked = shared.state.parked_sources;
    for (auto it = parked.begin(); it != parked.end();) {
      if (now >= it->parked_at + kParkedSourceLife) {
        dropped.push_back(std::move(*it));
        it = parked.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [id, e] : shared.state.sources) {
      if (!e.is_device || !e.spec || e.reopen_in_flight) continue;
      if (e.feed) {
        const auto delivered = e.feed->progress().delivered;
        if (delivered != e.last_frame_count) {
          e.last_frame_count = delivered;
          e.last_progress_at = now;
        }
        // Sound-only feeds never upload a picture: their count says they worked.
        if (delivered > 0) e.has_sent_frames = true;
      }
      auto why = needs_reopen(e, now);
      if (why && e.kind == SourceKind::MicrophoneAudio && e.has_sent_frames && !e.mic_notice_pending &&
          std::ranges::find(shared.state.audio_lists.program, id) != shared.state.audio_lists.program.end() &&
          why->find("system's microphone changed") == std::string::npos) {
        e.mic_notice_pending = true;
        e.mic_out_since = now;
        mics_out.push_back(id);
      }
      if (!why || now < e.next_retry_at) continue;
      if (shared.reopen_workers.load() >= kMostReopenWorkers) break;
      e.reopen_in_flight = true;
      e.reopen_ticket++;
      jobs.push_back({id, e.reopen_ticket, *e.spec, *why});
    }
    for (const auto id : mics_out) {
      post_engine_notice(shared.state.engine_notices, mic_notice(source_name_of(shared.state, id), false, 0));
    }
  }
  dropped.clear();
  for (auto& job : jobs) {
    shared.reopen_workers.fetch_add(1);
    // The worker holds the shared parts itself, so an engine that stops meanwhile
    // leaves it nothing dangling.
    try {
      std::thread([owner, job]() mutable {
        async::name_current_thread("ziroraraz-reopen");
        run_reopen(owner, std::move(job));
      }).detach();
    } catch (const std::system_error&) {
      shared.reopen_workers.fetch_sub(1);
      std::lock_guard guard(shared.lock);
      if (auto it = shared.state.sources.find(job.id); it != shared.state.sources.end()) {
        it->second.reopen_in_flight = false;
      }
    }
  }
}

void run_watchdog_thread(const std::shared_ptr<EngineShared>& shared) {
  auto& clock = *shared->clock;
  std::uint64_t last_pass = 0;
  while (!shared->stop_requested.load()) {
    const auto now = clock.now_ns();
    if (last_pass == 0 || now >= last_pass + kPassEvery || shared->watchdog_kick.exchange(false)) {
      run_source_watchdog(shared, now);
      last_pass = now;
    }
    clock.sleep_until_ns(std::min(now + 50 * kNanosPerMilli, last_pass + kPassEvery));
  }
  {
    std::lock_guard guard(shared->watchdog_lock);
    shared->watchdog_done = true;
  }
  shared->watchdog_cv.notify_all();
}

}  // namespace corvalith::ziroraraz
