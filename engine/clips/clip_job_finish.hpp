// The shared list of clip jobs and how a job's task writes its outcome into
// it: done with its output, failed or cancelled with its error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/clips/clip_job.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

// The job tasks and the job routes share it; its lock is never held across a wait.
using ClipJobList = LockedValue<std::vector<ClipJob>>;

// The first job with the id takes the state, the output and the error given
// (an absent one clears the field) and finishes now; done means complete, the
// others keep their last progress. An id no job carries changes nothing.
void finish_clip_job(ClipJobList& jobs, std::string_view id, ClipJobState state, std::optional<std::string> output,
                     std::optional<ClipJobError> error);

}  // namespace corvalith::engine
