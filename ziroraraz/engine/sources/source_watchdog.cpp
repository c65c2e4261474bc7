/*
 * Watches the sources' feeds and starts again those that failed or went silent. A loop runs a pass
 * about once a second, sooner when kicked or when a microphone's quick retry is due. Each pass
 * judges the entries under the engine lock, sorts those that need a reopen, turns as many as the
 * caps allow into jobs, and starts one thread per job after unlocking. The entries carry the state
 * from pass to pass: flight flag, ticket, tries and next retry time. Feeds and parked sources are
 * moved out under the lock and released after it.
 */
#include "ziroraraz/engine/sources/source_watchdog.hpp"

#include <algorithm>
#include <thread>
#include <tuple>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};
// A fresh feed gets longer to send its first frame than a running one gets to resume.
constexpr std::uint64_t kFirstFrameWithin = 10 * kNanosPerSecond;
constexpr std::uint64_t kStalledAfter = 5 * kNanosPerSecond;
constexpr std::uint64_t kHealthyAfter = 10 * kNanosPerSecond;
// A device that may wait for a signal is left waiting after this many reopens
// without a frame.
constexpr std::uint32_t kSignalWaitAfterTries = 3;
constexpr std::string_view kSessionGone = "its session is gone while it waits for a signal";
// Searched for inside the feed's error text, so it must stay part of that wording; otherwise a
// mere change of microphone posts an outage notice.
constexpr std::string_view kMicChanged = "system's microphone changed";

// 20 steps of 50 ms make about 1 s between passes, while a stop or kick is noticed after about one
// step.
constexpr std::uint64_t kWaitStep = 50 * kNanosPerMilli;
constexpr int kWaitSteps = 20;
// Kicks that come in a burst can't run passes back to back.
constexpr std::uint64_t kLeastGap = 100 * kNanosPerMilli;

// What the watchdog reads of a source's feed.
struct FeedProbe {
  std::uint64_t count = 0;      // pictures and sound blocks so far
  bool watched = false;         // the feed's status says something
  bool expects_frames = false;  // a pause in its count is a stall
  std::optional<std::string> status;
};

// Cameras and microphones deliver all the time; screens, windows and app or desktop
// sound only when something changes or plays.
FeedProbe feed_progress(const SourceEntry& e) {
  FeedProbe p;
  switch (e.kind) {
    case SourceKind::Camera:
    case SourceKind::MicrophoneAudio: p.expects_frames = true; [[fallthrough]];
    case SourceKind::ScreenCapture:
    case SourceKind::WindowCapture:
    case SourceKind::AppAudio:
    case SourceKind::DesktopAudio: p.watched = true; break;
    default: break;
  }
  // Without a feed the flags still follow the kind, with count 0 and no status; callers test the
  // feed themselves.
  if (!e.feed || !p.watched) return p;
  auto progress = e.feed->progress();
  p.count = progress.delivered;
  p.status = std::move(progress.error);
  return p;
}

struct ReopenCandidate {
  SourceId id = 0;
  std::uint32_t tries = 0;
  std::string reason;
};

// Wrapping to 0 would give the longest-failing source the shortest wait and the first place in the
// queue.
std::uint32_t saturating_inc(std::uint32_t v) { return v == ~0U ? v : v + 1; }

// Used once a device that may wait for a signal has had its reopens without a frame. Silence is no
// longer a reason here; only a missing feed or a reported error is.
std::optional<std::string> signal_wait_reason(SourceEntry& e, const FeedProbe& p, std::uint64_t now) {
  if (!e.feed) {
    e.waiting_for_signal = true;
    return std::string(kSessionGone);
  }
  if (!p.watched) {
    e.waiting_for_signal = true;
    return std::nullopt;
  }
  // The first frame ends the wait: has_sent_frames brings the ordinary rules back on the next
  // pass, and the tries start from zero.
  if (p.count > 0) {
    e.has_sent_frames = true;
    e.waiting_for_signal = false;
    e.last_frame_count = p.count;
    e.last_progress_at = now;
    e.reopen_tries = 0;
    e.next_retry_at = 0;
    return std::nullopt;
  }
  e.waiting_for_signal = true;
  if (p.status) return std::string(kSessionGone);
  return std::nullopt;
}

// The rules of a source without a camera watch; first match wins.
std::optional<std::string> ordinary_reason(SourceEntry& e, const FeedProbe& p, std::uint64_t now) {
  // A returned reason says that the source needs a reopen, not that it is due; the caller still
  // compares next_retry_at.
  if (e.faulted) return "it faulted";
  if (e.permission_back) {
    e.permission_back = false;
    e.permission_denied = false;
    return "its permission is back";
  }
  // Opening again can't succeed until the permission returns, so no tries are spent on it.
  if (e.permission_denied) return std::nullopt;
  // With the limit at 3, tries 0 to 2 still fall under the first-frame rule below; from 3 on the
  // session is left open to wait.
  if (e.may_wait_for_signal && !e.has_sent_frames && e.reopen_tries >= kSignalWaitAfterTries) {
    return signal_wait_reason(e, p, now);
  }
  if (!e.feed) return "it didn't start again last time";
  if (!p.watched) return std::nullopt;
  if (p.count > 0) {
    e.has_sent_frames = true;
    e.waiting_for_signal = false;
  }
  // Tests for a difference, not an increase, because a new feed counts from zero again.
  if (p.count != e.last_frame_count) {
    e.last_frame_count = p.count;
    e.last_progress_at = now;
    // 0 means no healthy run has begun, so a clock reading of 0 is stored as 1.
    if (e.healthy_since == 0) e.healthy_since = std::max<std::uint64_t>(now, 1);
    // Progress for 10 s since the last reopen decision: the backoff starts afresh.
    if (elapsed_ns(e.healthy_since, now) >= kHealthyAfter) {
      e.reopen_tries = 0;
      e.next_retry_at = 0;
    }
  }
  // An error counts even if frames arrived in this pass, and the healthy run has to begin anew.
  if (p.status) {
    e.healthy_since = 0;
    return p.status;
  }
  // Feeds that deliver only on change may be silent for any length of time.
  if (!p.expects_frames) return std::nullopt;
  const auto limit = p.count == 0 ? kFirstFrameWithin : kStalledAfter;
  // A gap of exactly the limit still passes. At count 0 the time runs from the last reopen, since
  // both the job's preparation and the install set last_progress_at.
  if (elapsed_ns(e.last_progress_at, now) <= limit) return std::nullopt;
  e.healthy_since = 0;
  return p.count == 0 ? "it never sent a first frame" : "it stopped sending";
}

// The camera's own watch makes the decision; the entry's fields are then copied from it so that
// readers of the entry see the same state.
std::optional<std::string> camera_reason(SourceEntry& e, SourceId id, const FeedProbe& p, std::uint64_t now,
                                         bool in_use) {
  auto& w = *e.camera_watch;
  const auto count = p.watched ? p.count : 0;
  const bool failed = e.faulted || p.status.has_value();
  e.last_frame_count = count;
  // Read before judging, so the warning is logged once when the camera gives up and not on each
  // later pass.
  const bool no_signal_before = w.gave_up;
  auto reason = judge_camera(w, {count, now, e.feed != nullptr, failed, in_use});
  e.has_sent_frames = w.had_frames;
  e.waiting_for_signal = w.gave_up;
  e.status_text = w.status_text;
  if (!no_signal_before && w.gave_up) {
    base::log_warn(kTarget,
                   "capture didn't deliver a picture (no signal); leaving session open until signal or disconnect "
                   "source={} tries={}",
                   id, kMostNoFirstFrameReports);
  }
  return reason;
}

// The source cap held this source back: it waits as after a failed attempt.
void book_held_back(SourceEntry& e, std::uint64_t now) {
  if (e.camera_watch) {
    auto& w = *e.camera_watch;
    w.quiet_until = saturating_add(now, camera_restart_delay(w.restarts));
    // Raised after the wait is computed, so no step of the series is skipped. The feed stays in
    // the entry, as no job is made.
    w.restarts = saturating_inc(w.restarts);
    w.last_progress = now;
    e.next_retry_at = w.quiet_until;
    e.reopen_tries = w.restarts;
  } else {
    e.next_retry_at = saturating_add(now, reopen_backoff(e, e.reopen_tries));
    e.reopen_tries = saturating_inc(e.reopen_tries);
  }
}

// Needs the engine lock and an entry with a spec. The next try is booked before the outcome is
// known, so a worker that never reports back still leaves a valid wait and count behind.
ReopenJob prepare_job(EngineShared& shared, SourceId id, SourceEntry& e, ReopenCandidate& c, std::uint64_t now) {
  auto& st = shared.state;
  ReopenJob job;
  job.spec = clone_source_spec(*e.spec);
  job.params = st.params;
  job.ticket = next_reopen_ticket();
  if (e.camera_watch) {
    auto& w = *e.camera_watch;
    job.tries = w.restarts;
    w.unhealthy = true;
    w.gave_up = false;
    if (!w.status_text) w.status_text = std::string(kWaitingForCamera);
    w.quiet_until = saturating_add(now, camera_restart_delay(w.restarts));
    w.restarts = saturating_inc(w.restarts);
    w.last_frames = 0;
    w.first_frame_at = 0;
    w.last_progress = now;
    e.next_retry_at = w.quiet_until;
    e.reopen_tries = w.restarts;
    e.status_text = w.status_text;
  } else {
    // The job keeps the count from before this try. With reopen_tries 2 and the patient series,
    // the job gets 2, the next try is 8 s away and the entry goes to 3.
    job.tries = e.reopen_tries;
    e.next_retry_at = saturating_add(now, reopen_backoff(e, e.reopen_tries));
    e.reopen_tries = saturating_inc(e.reopen_tries);
  }
  e.faulted = false;
  e.last_progress_at = now;
  e.reopen_in_flight = true;
  e.reopen_ticket = job.ticket;
  e.reopen_started_at = now;
  // The counter is shared with the worker and the registry, so a worker can still be counted after
  // its source is removed.
  if (!e.live_workers) e.live_workers = std::make_shared<WorkerCounter>(0);
  job.hold = WorkerHold(e.live_workers, shared.reopen_workers);
  // Taken out of the entry so that the worker can close it without the lock before it opens the
  // device again.
  job.previous = std::move(e.feed);
  st.reopen_registry.try_emplace(id, ReopenWorkerRecord{clone_source_spec(*e.spec), e.live_workers});
  job.name = source_name_of(st, id);
  job.why = std::move(c.reason);
  job.id = id;
  job.pass_now = now;
  return job;
}

// The thread didn't start: the source leaves flight and waits as after a failed try.
void release_unstarted(EngineShared& shared, SourceId id, std::uint64_t ticket, std::uint32_t tries,
                       std::uint64_t pass_now, const std::string& error) {
  std::lock_guard guard(shared.lock);
  const auto it = shared.state.sources.find(id);
  // The source may have been removed or given a newer job since the pass unlocked; then there is
  // nothing to undo.
  if (it == shared.state.sources.end() || !it->second.reopen_in_flight || it->second.reopen_ticket != ticket) return;
  auto& e = it->second;
  const auto t = std::max(pass_now, shared.clock->now_ns());
  e.reopen_in_flight = false;
  e.reopen_started_at = 0;
  if (e.camera_watch) {
    note_camera_restart(*e.camera_watch, tries, false, t, error);
    e.next_retry_at = e.camera_watch->quiet_until;
    e.status_text = e.camera_watch->status_text;
  } else {
    // Uses the count from before the job, as the entry's own was already raised when the job was
    // made.
    e.next_retry_at = saturating_add(t, reopen_backoff(e, tries));
  }
}

// Looks only at microphones that have worked, as their first waits are shorter than the gap
// between passes. Those with a feed and no fault or error are skipped; an empty result means the
// normal pace is enough.
std::optional<std::uint64_t> earliest_quick_retry(EngineShared& shared) {
  std::lock_guard guard(shared.lock);
  std::optional<std::uint64_t> due;
  for (const auto& [id, e] : shared.state.sources) {
    if (e.reopen_in_flight || e.kind != SourceKind::MicrophoneAudio || !e.has_sent_frames) continue;
    if (e.feed && !e.faulted && !e.feed->progress().error) continue;
    due = due ? std::min(*due, e.next_retry_at) : e.next_retry_at;
  }
  return due;
}

}  // namespace

// Returns the error text when the thread can't start and nothing on success. The body is owned by
// the thread's function, so on failure it is destroyed here, together with the job inside it.
std::optional<std::string> start_reopen_thread(std::move_only_function<void()> body) {
  try {
    std::thread([body = std::move(body)]() mutable {
      async::name_current_thread("ziroraraz-reopen");
      body();
    }).detach();
  } catch (const std::system_error& e) {
    return e.what();
  }
  return std::nullopt;
}

// Needs the engine lock. Records of removed sources move to the orphan list while workers still
// run and are dropped once their count is 0.
void reconcile_reopen_workers(EngineState& st) {
  for (auto it = st.reopen_registry.begin(); it != st.reopen_registry.end();) {
    if (st.sources.contains(it->first)) {
      ++it;
      continue;
    }
    if (it->second.workers->load() > 0) st.orphan_reopen_workers.push_back(std::move(it->second));
    it = st.reopen_registry.erase(it);
  }
  std::erase_if(st.orphan_reopen_workers, [](const ReopenWorkerRecord& r) { return r.workers->load() == 0; });
}

void run_source_watchdog(const std::shared_ptr<EngineShared>& owner, std::uint64_t now, const ReopenSpawner& spawn) {
  auto& shared = *owner;
  std::vector<ReopenJob> jobs;
  std::vector<ParkedSource> dropped;
  {
    std::lock_guard guard(shared.lock);
    auto& st = shared.state;
    auto& parked = st.parked_sources;
    for (std::size_t i = 0; i < parked.size();) {
      if (elapsed_ns(parked[i].parked_at, now) < kParkedSourceLife) {
        ++i;
        continue;
      }
      dropped.push_back(std::move(parked[i]));
      // The last element fills the gap and i stays put, so the moved one is checked next. The test
      // avoids moving the last element onto itself.
      if (i + 1 != parked.size()) parked[i] = std::move(parked.back());
      parked.pop_back();
    }

    const auto needed = shown_sources(st);
    // Before a graph is loaded nothing can count as shown, so every camera is treated as in use.
    const bool graph_loaded = !st.scenes.empty() || !st.source_ids_by_name.empty();
    const auto& program_mix = st.audio_lists.program;
    std::uint32_t busy = 0;
    std::vector<ReopenCandidate> candidates;
    std::vector<SourceId> mics_out;
    for (auto& [id, e] : st.sources) {
      if (!e.spec) continue;
      if (e.reopen_in_flight) {
        if (elapsed_ns(e.reopen_started_at, now) < kReopenTimeout) {
          ++busy;
          continue;
        }
        // The entry is judged again in this same pass. The timed-out worker may still be running,
        // but its result is refused because the flag is down or the ticket is newer.
        base::log_warn(kTarget, "watchdog reopen worker timed out after 60 s; releasing slot source={}", id);
        e.reopen_in_flight = false;
        e.reopen_started_at = 0;
      }
      const auto probe = feed_progress(e);
      if (e.camera_watch) {
        const bool in_use = !graph_loaded || needed.contains(id);
        // A camera's reason makes it a candidate at once; next_retry_at is compared only for the
        // other kinds below.
        if (auto reason = camera_reason(e, id, probe, now, in_use)) {
          candidates.push_back({id, e.camera_watch->restarts, std::move(*reason)});
        }
        continue;
      }
      auto reason = ordinary_reason(e, probe, now);
      if (!reason) continue;
      // One notice per outage, posted at the first reason even if the retry isn't due yet, and
      // only for a microphone in the program mix. The pending flag stays up until a reopen
      // succeeds.
      if (e.kind == SourceKind::MicrophoneAudio && e.has_sent_frames && !e.mic_notice_pending &&
          std::ranges::find(program_mix, id) != program_mix.end() && reason->find(kMicChanged) == std::string::npos) {
        e.mic_notice_pending = true;
        e.mic_out_since = now;
        mics_out.push_back(id);
      }
      // A reason that comes too early is dropped; the next pass judges the source afresh.
      if (now >= e.next_retry_at) candidates.push_back({id, e.reopen_tries, std::move(*reason)});
    }
    for (const auto id : mics_out) {
      post_engine_notice(st.engine_notices, mic_notice(source_name_of(st, id), false, 0));
    }

    // The sources tried least go first, so one that keeps failing cannot starve the others.
    std::ranges::sort(candidates, [](const ReopenCandidate& a, const ReopenCandidate& b) {
      return std::tie(a.tries, a.id) < std::tie(b.tries, b.id);
    });
    std::uint32_t started = 0;
    for (auto& c : candidates) {
      // Jobs made in this pass aren't in busy yet, so both are added. Workers that timed out have
      // left busy but still count as live, which is why the second cap exists.
      if (busy + started >= kMostReopensInFlight) break;
      if (const auto active = shared.reopen_workers->load(); active >= kMostReopenWorkers) {
        base::log_warn(kTarget, "global reopen worker cap reached; waiting for stalled workers to exit active={}",
                       active);
        break;
      }
      const auto it = st.sources.find(c.id);
      if (it == st.sources.end()) continue;
      auto& e = it->second;
      // This cap concerns one source only, so the loop goes on to the next candidate instead of
      // ending.
      if (const auto workers = e.live_workers ? e.live_workers->load() : 0U; workers >= kMostReopenWorkersPerSource) {
        base::log_warn(kTarget,
                       "source reopen worker cap reached; waiting for stalled workers to exit source={} workers={}",
                       c.id, workers);
        book_held_back(e, now);
        continue;
      }
      if (!e.spec) continue;
      jobs.push_back(prepare_job(shared, c.id, e, c, now));
      ++started;
    }
    reconcile_reopen_workers(st);
  }

  for (auto& job : jobs) {
    // Jobs not started are dropped below: each gives its counts back and closes its feed.
    if (shared.stop_requested.load()) break;
    // Copied first, because the job is moved into the thread body and the failure path still needs
    // them.
    const auto id = job.id;
    const auto ticket = job.ticket;
    const auto tries = job.tries;
    // Spawned after unlocking, since the worker takes the same lock.
    auto error = spawn([owner, job = std::move(job)]() mutable { run_reopen_worker(owner, std::move(job)); });
    if (!error) continue;
    base::log_error(kTarget, "couldn't start watchdog reopen thread source={} error={}", id, *error);
    release_unstarted(shared, id, ticket, tries, now, *error);
  }
  jobs.clear();
  dropped.clear();
}

void run_watchdog_thread(const std::shared_ptr<EngineShared>& shared) {
  auto& clock = *shared->clock;
  auto last_run = clock.now_ns();
  std::optional<std::uint64_t> due;
  while (!shared->stop_requested.load()) {
    for (int step = 0; step < kWaitSteps && !shared->stop_requested.load(); ++step) {
      const auto now = clock.now_ns();
      if (elapsed_ns(last_run, now) >= kLeastGap && (shared->watchdog_kick.load() || (due && now >= *due))) break;
      clock.sleep_until_ns(now + kWaitStep);
    }
    if (shared->stop_requested.load()) break;
    // Cleared before the pass, so a kick that arrives while it runs is kept for the next one.
    shared->watchdog_kick.store(false);
    run_source_watchdog(shared, clock.now_ns());
    last_run = clock.now_ns();
    due = earliest_quick_retry(*shared);
  }
  {
    // Set under the lock so that a waiter which has just tested the flag can't miss the
    // notification.
    std::lock_guard guard(shared->watchdog_lock);
    shared->watchdog_done = true;
  }
  shared->watchdog_cv.notify_all();
}

}  // namespace corvalith::ziroraraz
