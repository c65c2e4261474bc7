/*
 * Takes a clip job from its new record to its end. queue_clip_job creates the record and the
 * cancel signal and spawns clip_job_task, which waits for the run slot, runs the work and stores
 * the end state through finish_clip_job. Holding the slot's permit keeps the other jobs waiting,
 * and each ending removes the job's cancel signal from the shared map before it writes the
 * outcome.
 */
#include "engine/clips/clip_job_task.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::clip_jobs"};

// Finds and erases under one lock; an id without a signal changes nothing.
void forget_cancel(ClipJobs& jobs, std::string_view id) {
  std::shared_ptr<JobCancel> gone;  // freed after the lock
  jobs.cancels.update([&](auto& cancels) {
    auto found = cancels.find(id);
    if (found == cancels.end()) return;
    gone = std::move(found->second);
    cancels.erase(found);
  });
}

ClipJobError job_error_of(const ActionError& e) {
  return {e.message, e.hint.value_or("Try again; if it keeps failing, check the clip plays.")};
}

}  // namespace

ClipJob queue_clip_job(const EngineRef& engine, ClipJobKind kind, std::string label, ClipJobWork work) {
  auto& jobs = engine->clip_jobs();
  // Counted before the new record is added, so the job doesn't count itself: with 19 active it is
  // accepted as the twentieth, with 20 it is refused.
  const std::size_t active = count_active_clip_jobs(jobs);
  auto [job, cancel] = create_clip_job(jobs, kind, std::move(label));
  if (active >= kMaxActiveClipJobs) {
    const ClipJobError full{fmt::format("There are already {} jobs waiting.", kMaxActiveClipJobs),
                            "Wait for some to finish, or cancel the ones you don't need."};
    forget_cancel(jobs, job.id);
    finish_clip_job(jobs.list, job.id, ClipJobState::Failed, std::nullopt, full);
    // finish_clip_job changed only the stored record, so the copy to be returned is brought in
    // line by hand.
    job.state = ClipJobState::Failed;
    job.error = full;
    return job;
  }
  async::spawn(engine->executor(), "clip job", clip_job_task(engine, job.id, std::move(cancel), std::move(work)));
  return job;
}

async::Task<void> clip_job_task(EngineRef engine, std::string id, std::shared_ptr<JobCancel> cancel, ClipJobWork work) {
  auto& jobs = engine->clip_jobs();
  auto waiting = async::first_of(jobs.run_slot.acquire(), cancel->wait());
  auto turn = co_await std::move(waiting);
  // Index 1 is the cancel, the second argument of first_of: the job ends here before its work was
  // ever started.
  if (turn.index() == 1) {
    forget_cancel(jobs, id);
    finish_clip_job(jobs.list, id, ClipJobState::Cancelled, std::nullopt, std::nullopt);
    co_return;
  }
  async::SemaphorePermit permit = std::move(std::get<0>(turn));
  jobs.list.update([&](std::vector<ClipJob>& list) {
    // Looked up by id again at each step, because other jobs can add or erase records meanwhile
    // and an iterator or pointer kept across a wait would not survive that.
    auto job = std::ranges::find(list, id, &ClipJob::id);
    if (job != list.end()) job->state = ClipJobState::Running;
  });

  // The limit covers the work alone; time spent waiting for the slot doesn't count.
  auto working = async::with_timeout(work(cancel, id), kClipJobTimeLimit);
  auto worked = co_await std::move(working);
  forget_cancel(jobs, id);
  // The result has two layers: the outer one is empty when the time ran out, the inner one holds
  // the work's own error.
  if (!worked) {
    base::log_warn(kLog, "a clip job failed job={} err=it took too long", id);
    finish_clip_job(jobs.list, id, ClipJobState::Failed, std::nullopt,
                    ClipJobError{"That took too long and was stopped.", "Try fewer or shorter clips."});
  } else if (!*worked) {
    const ActionError& e = worked->error();
    if (e.code == kJobCancelledCode) {
      std::optional<ClipJobError> own;
      if (e.message != kJobCancelledMessage) own = job_error_of(e);
      finish_clip_job(jobs.list, id, ClipJobState::Cancelled, std::nullopt, std::move(own));
    } else {
      base::log_warn(kLog, "a clip job failed job={} err={}", id, e.message);
      finish_clip_job(jobs.list, id, ClipJobState::Failed, std::nullopt, job_error_of(e));
    }
  } else {
    if (worked->value().link) {
      // The link goes in before the state turns done, so a reader who sees a done job also finds
      // its link.
      jobs.list.update([&](std::vector<ClipJob>& list) {
        auto job = std::ranges::find(list, id, &ClipJob::id);
        if (job != list.end()) job->link = worked->value().link;
      });
    }
    finish_clip_job(jobs.list, id, ClipJobState::Done, std::move(worked->value().output), std::nullopt);
  }
  // Given back only after the outcome is stored, so the next job doesn't turn running while this
  // one still shows as running.
  permit.release();
}

}  // namespace corvalith::engine
