/*
 * Gives the clip job types their JSON form, for reading and writing alike. A job's output, link,
 * error and finish time may be absent when read and are left out when they hold nothing.
 */
#include "engine/clips/clip_job.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

using json::field;
using json::kDefault;
using json::kSkipNone;

// The names go by position, in the order of the enumerators in the header, so a value added in the
// middle there needs its name at the same place here.
CORVALITH_JSON_ENUM_FORM(ClipJobKind, "trim", "compile", "captions", "burn", "upload")
CORVALITH_JSON_ENUM_FORM(ClipJobState, "queued", "running", "done", "failed", "cancelled")

CORVALITH_JSON_RECORD_FORM(ClipJobError, "ClipJobError", field("message", &ClipJobError::message),
                           field("hint", &ClipJobError::hint))

CORVALITH_JSON_RECORD_FORM(ClipJob, "ClipJob", field("id", &ClipJob::id), field("kind", &ClipJob::kind),
                           field("label", &ClipJob::label), field("state", &ClipJob::state),
                           field("progress", &ClipJob::progress), field("output", &ClipJob::output, kDefault | kSkipNone),
                           field("link", &ClipJob::link, kDefault | kSkipNone),
                           field("error", &ClipJob::error, kDefault | kSkipNone), field("started", &ClipJob::started),
                           field("finished", &ClipJob::finished, kDefault | kSkipNone))

json::Value clip_job_to_json(const ClipJob& job) { return json::to_value(job); }

}  // namespace corvalith::engine
