/*
 * Keeps the job records and their cancel signals in two containers, each with its own lock.
 * create_clip_job fills both, cancel_clip_job reads the record and then raises the signal, and
 * dismiss_clip_job takes out the record alone. Cancelling writes no state here: the job's task has
 * to notice the signal and end the job. The two locks are taken one after the other, never one
 * inside the other.
 */
#include "engine/clips/clip_jobs.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace corvalith::engine {

namespace {

std::int64_t unix_ms_now() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return std::max<std::int64_t>(ms, 0);
}

bool is_active(ClipJobState state) { return state == ClipJobState::Queued || state == ClipJobState::Running; }

}  // namespace

// Only the sender is kept; each wait() subscribes for itself.
JobCancel::JobCancel() : changes_(async::watch<bool>(false).first) {}

void JobCancel::raise() {
  // The flag is set before the change is sent, so a waiter woken by it reads true and leaves its
  // loop.
  raised_.store(true);
  changes_.send(true);
}

async::Task<void> JobCancel::wait() {
  // Subscribing before the flag is read leaves no gap: an earlier raise shows in the flag, a later
  // one as a change.
  auto seen = changes_.subscribe();
  while (!raised_.load()) {
    auto changed = co_await seen.changed();
    if (!changed) co_return;  // cannot happen while this signal lives: it holds the sender
  }
}

std::pair<ClipJob, std::shared_ptr<JobCancel>> create_clip_job(ClipJobs& jobs, ClipJobKind kind, std::string label) {
  // fetch_add gives the value before the addition, so the first job gets 0 + 1, and jobs created
  // at the same time get different numbers.
  const std::uint64_t number = jobs.next_number.fetch_add(1) + 1;
  ClipJob job{.id = "job-" + std::to_string(number),
              .kind = kind,
              .label = std::move(label),
              .state = ClipJobState::Queued,
              .progress = 0,
              .started = unix_ms_now()};
  auto cancel = std::make_shared<JobCancel>();
  // The signal is stored before the record, so a job that can be seen on the list can already be
  // cancelled.
  jobs.cancels.update([&](auto& cancels) { cancels.emplace(job.id, cancel); });
  std::vector<ClipJob> dropped;  // freed after the lock
  jobs.list.update([&](std::vector<ClipJob>& list) {
    list.push_back(job);
    while (list.size() > kKeptClipJobs) {
      // New records go to the end, so the first inactive one is the oldest. When all are active
      // the loop stops and the list stays above the limit.
      auto oldest = std::ranges::find_if(list, [](const ClipJob& j) { return !is_active(j.state); });
      if (oldest == list.end()) break;
      dropped.push_back(std::move(*oldest));
      list.erase(oldest);
    }
  });
  return {std::move(job), std::move(cancel)};
}

std::optional<ClipJob> get_clip_job(const ClipJobs& jobs, std::string_view id) {
  return jobs.list.read([&](const std::vector<ClipJob>& list) -> std::optional<ClipJob> {
    auto job = std::ranges::find(list, id, &ClipJob::id);
    if (job == list.end()) return std::nullopt;
    return *job;
  });
}

std::size_t count_active_clip_jobs(const ClipJobs& jobs) {
  return jobs.list.read([](const std::vector<ClipJob>& list) {
    return static_cast<std::size_t>(std::ranges::count_if(list, [](const ClipJob& j) { return is_active(j.state); }));
  });
}

// std::clamp would hand NaN back unchanged, so it is tested first.
void set_job_progress(ClipJobs& jobs, std::string_view id, float fraction) {
  // NaN clamps to 0: a progress that can't be read shows as none made.
  const float clamped = std::isnan(fraction) ? 0.0F : std::clamp(fraction, 0.0F, 1.0F);
  jobs.list.update([&](std::vector<ClipJob>& list) {
    auto job = std::ranges::find(list, id, &ClipJob::id);
    if (job != list.end()) job->progress = clamped;
  });
}

std::optional<ClipJob> cancel_clip_job(ClipJobs& jobs, std::string_view id) {
  auto job = get_clip_job(jobs, id);
  if (!job) return std::nullopt;
  if (is_active(job->state)) {
    // The pointer is copied out, so the signal outlives an erase by the job's task and is raised
    // with the map unlocked.
    auto cancel = jobs.cancels.read([&](const auto& cancels) -> std::shared_ptr<JobCancel> {
      auto found = cancels.find(id);
      return found == cancels.end() ? nullptr : found->second;
    });
    if (cancel) cancel->raise();
  }
  return job;
}

DismissOutcome dismiss_clip_job(ClipJobs& jobs, std::string_view id) {
  std::optional<ClipJob> removed;  // freed after the lock
  return jobs.list.update([&](std::vector<ClipJob>& list) {
    auto job = std::ranges::find(list, id, &ClipJob::id);
    if (job == list.end()) return DismissOutcome::NotFound;
    // Checked under the same lock as the erase, so the state can't change in between.
    if (is_active(job->state)) return DismissOutcome::StillRunning;
    removed = std::move(*job);
    list.erase(job);
    return DismissOutcome::Removed;
  });
}

}  // namespace corvalith::engine
