/*
 * Turns a queued clip job into a 202 reply whose JSON body is the job itself.
 */
#include "server/routes/clips/clip_job_accepted.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

Response clip_job_accepted(const engine::ClipJob& job) {
  return json_reply(202, json::value_to_text(engine::clip_job_to_json(job)));
}

}  // namespace corvalith::server
