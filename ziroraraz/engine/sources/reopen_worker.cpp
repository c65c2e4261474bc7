/*
 * Carries out one reopen on its own thread: it releases the old feed, opens the source without
 * holding the engine lock, then takes the lock to install the new feed or book the failure. The
 * source entry is checked against the job before and after the open, since it may change while the
 * device is being opened. The waits between tries are computed here too and shared with the
 * watchdog, which books the same wait when it makes the job.
 */
#include "ziroraraz/engine/sources/reopen_worker.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "ziroraraz/engine/apply/graph_apply.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

// Needs the engine lock. Removing the source, changing its spec, timing the job out or giving out
// a newer ticket each turns this false.
bool still_wanted(const EngineState& state, const ReopenJob& job) {
  const auto it = state.sources.find(job.id);
  if (it == state.sources.end()) return false;
  const auto& e = it->second;
  return e.reopen_in_flight && e.reopen_ticket == job.ticket && e.spec && source_spec_eq(*e.spec, job.spec);
}

std::string fault_text(const std::exception_ptr& fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "a fault";
  }
}

// The open failed (or the worker faulted): the source waits for its next try.
void book_failure(SourceEntry& e, const ReopenJob& job, std::uint64_t now, const std::string& error) {
  if (e.camera_watch) {
    note_camera_restart(*e.camera_watch, job.tries, false, now, error);
    e.next_retry_at = e.camera_watch->quiet_until;
    e.status_text = e.camera_watch->status_text;
  } else {
    // Counts the wait from the failure, not from the pass that made the job. With tries 0 and a 2
    // s wait, an open that fails after 3 s is tried again at 5 s, not at once.
    e.next_retry_at = saturating_add(now, reopen_backoff(e, job.tries));
  }
  e.error_text = error;
  e.trouble = SourceTrouble{SourceNoticeKind::WontStart, error, now};
}

void install(EngineShared& shared, SourceEntry& e, const ReopenJob& job, std::uint64_t now,
             std::shared_ptr<PictureFeed> feed, std::shared_ptr<PictureFeed>& replaced) {
  // The old feed goes out to the caller, which releases it after unlocking.
  replaced = std::move(e.feed);
  e.feed = std::move(feed);
  e.faulted = false;
  e.error_text.reset();
  e.status_text = e.camera_watch ? e.camera_watch->status_text : std::nullopt;
  e.trouble.reset();
  // Starting from zero gives the new feed the full first-frame limit.
  e.last_frame_count = 0;
  e.last_progress_at = now;
  if (e.camera_watch) {
    auto& w = *e.camera_watch;
    w.quiet_until = saturating_add(now, camera_restart_delay(job.tries));
    w.last_frames = 0;
    w.last_progress = now;
    e.next_retry_at = w.quiet_until;
  } else {
    // A wait is set even on success, and reopen_tries stays as it is: a feed that breaks again at
    // once must not be reopened in a tight loop. The watchdog resets both once frames keep coming.
    e.next_retry_at = saturating_add(now, reopen_backoff(e, job.tries));
  }
  shared.state.reopen_successes++;
  note_reopened_source(shared.state.recent_reopens, job.name);
  // Answers the outage notice the watchdog posted, with the time since the microphone went out.
  if (e.mic_notice_pending) {
    e.mic_notice_pending = false;
    post_engine_notice(shared.state.engine_notices, mic_notice(job.name, true, elapsed_ns(e.mic_out_since, now)));
  }
  pump_source_sound(shared, job.id, e.feed);
}

}  // namespace

std::uint64_t next_reopen_ticket() {
  static std::atomic<std::uint64_t> tickets{0};
  return tickets.fetch_add(1) + 1;
}

std::string source_name_of(const EngineState& state, SourceId id) {
  for (const auto& [n, ids] : state.source_ids_by_name) {
    if (ids.first == id) return n;
  }
  return {};
}

// A microphone that has worked waits 100, 250, 500 and 1000 ms for tries 0 to 3, 2 s for 4 and 3 s
// from 5 on. The last series doubles from 2 s: 4, 8, 16, 32, then 64 cut to 60. Capping the shift
// at 5 keeps it from overflowing.
std::uint64_t reopen_backoff(const SourceEntry& entry, std::uint32_t tries) {
  if (entry.kind == SourceKind::Camera) return camera_restart_delay(tries);
  const bool device = entry.kind == SourceKind::MicrophoneAudio;
  if (device && entry.has_sent_frames) {
    constexpr std::uint64_t kFirstStepsMs[] = {100, 250, 500, 1000};
    if (tries < 4) return kFirstStepsMs[tries] * kNanosPerMilli;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(tries - 3) * 2 * kNanosPerSecond, 3 * kNanosPerSecond);
  }
  return std::min<std::uint64_t>(2 * kNanosPerSecond << std::min<std::uint32_t>(tries, 5), 60 * kNanosPerSecond);
}

void run_reopen_worker(const std::shared_ptr<EngineShared>& owner, ReopenJob job) {
  auto& shared = *owner;
  // Never earlier than the watchdog pass that made the job, so times booked here don't fall behind
  // those already in the entry.
  auto clock_now = [&] { return std::max(job.pass_now, shared.clock->now_ns()); };
  try {
    job.previous.reset();  // a device opens only once: the old capture closes first
    if (shared.stop_requested.load()) return;
    {
      std::lock_guard guard(shared.lock);
      if (!still_wanted(shared.state, job)) return;
    }
    base::log_warn(kTarget, "the watchdog starts a source again source={} name={} why={}", job.id, job.name,
                   job.why);
    // Starts as an error, so an empty open_device is booked like any failed open.
    EngineResult<std::shared_ptr<PictureFeed>> opened =
        std::unexpected(not_available("capturing screens, windows, cameras and sound"));
    try {
      if (shared.services.open_device) opened = shared.services.open_device(job.spec, job.params);
    } catch (...) {
      opened = std::unexpected(message_error("reopening it failed: " + fault_text(std::current_exception())));
    }
    if (shared.stop_requested.load()) return;
    std::shared_ptr<PictureFeed> unused;
    std::shared_ptr<PictureFeed> replaced;
    {
      std::lock_guard guard(shared.lock);
      const auto now = clock_now();
      // A result that comes too late goes to unused and leaves the entry untouched.
      if (!still_wanted(shared.state, job)) {
        if (opened) unused = std::move(*opened);
      } else {
        auto& e = shared.state.sources.at(job.id);
        e.reopen_in_flight = false;
        e.reopen_started_at = 0;
        if (opened) {
          install(shared, e, job, now, std::move(*opened), replaced);
        } else {
          const auto error = engine_error_text(opened.error());
          book_failure(e, job, now, error);
          base::log_warn(kTarget, "the source didn't start again; it's tried later source={} name={} error={}",
                         job.id, job.name, error);
        }
        // Wakes the watchdog early to work out its next retry time from the new state.
        shared.watchdog_kick.store(true);
      }
    }
    // Released outside the lock: a feed's release may join a thread or end a process.
    unused.reset();
    replaced.reset();
  } catch (...) {
    const auto error = fault_text(std::current_exception());
    base::log_error(kTarget, "watchdog reopen worker panicked source={} error={}", job.id, error);
    std::lock_guard guard(shared.lock);
    const auto it = shared.state.sources.find(job.id);
    // Checks the flag and ticket but not the spec: the aim is to take the source out of flight, or
    // it would stay there until the timeout.
    if (it != shared.state.sources.end() && it->second.reopen_in_flight && it->second.reopen_ticket == job.ticket) {
      it->second.reopen_in_flight = false;
      it->second.reopen_started_at = 0;
      book_failure(it->second, job, clock_now(), "reopen panicked");
    }
  }
}

}  // namespace corvalith::ziroraraz
