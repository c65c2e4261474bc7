#include "engine/clips/clip_job_finish.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace corvalith::engine {

namespace {

// Unix milliseconds; 0 when the clock reads before 1970.
std::int64_t unix_ms_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return std::max<std::int64_t>(ms, 0);
}

}  // namespace

void finish_clip_job(ClipJobList& jobs, std::string_view id, ClipJobState state, std::optional<std::string> output,
                     std::optional<ClipJobError> error) {
  const auto now = unix_ms_now();
  jobs.update([&](std::vector<ClipJob>& list) {
    auto job = std::ranges::find(list, id, &ClipJob::id);
    if (job == list.end()) return;
    job->state = state;
    job->finished = now;
    if (state == ClipJobState::Done) job->progress = 1.0F;
    // The replaced texts are freed with the arguments, after the lock.
    std::swap(job->output, output);
    std::swap(job->error, error);
  });
}

}  // namespace corvalith::engine
