// The answer of a clip route that queued a job: 202 with the job itself as the
// body, its members at the top level.
#pragma once

#include "engine/clips/clip_job.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

[[nodiscard]] Response clip_job_accepted(const engine::ClipJob& job);

}  // namespace corvalith::server
