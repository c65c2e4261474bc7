// The life of a clip job's task: it waits for the run slot (or its cancel),
// runs its work under the 4-hour limit, and writes how it ended into the job
// list; then the next waiting job gets the slot. Job-making routes start one
// with queue_clip_job, which also applies the limit of waiting jobs.
//
//   auto job = queue_clip_job(engine, ClipJobKind::Captions, label, work);   // answered with 202
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/action_error.hpp"
#include "engine/clips/clip_jobs.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::hours kClipJobTimeLimit{4};
inline constexpr std::string_view kJobCancelledCode = "job_cancelled";
inline constexpr std::string_view kJobCancelledMessage = "Cancelled.";

struct ClipJobDone {
  std::optional<std::string> output;  // the new clip's file name
  std::optional<std::string> link;
};

// A failure with the code "job_cancelled" ends the job as cancelled (with no
// error when its message is kJobCancelledMessage); any other ends it failed.
using ClipJobWork = std::function<async::Task<std::expected<ClipJobDone, ActionError>>(
    std::shared_ptr<JobCancel> cancel, std::string job_id)>;

// The answer's copy: queued, or failed with the limit's error (and, unlike the
// stored record, no finished time) when kMaxActiveClipJobs were waiting or
// running, in which case the work never runs.
[[nodiscard]] ClipJob queue_clip_job(const EngineRef& engine, ClipJobKind kind, std::string label, ClipJobWork work);

[[nodiscard]] async::Task<void> clip_job_task(EngineRef engine, std::string id, std::shared_ptr<JobCancel> cancel,
                                              ClipJobWork work);

}  // namespace corvalith::engine
