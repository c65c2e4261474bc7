/*
 * Gives FfmpegState its JSON form: the record forms name the fields of the alternatives that carry
 * data, and the union form ties each alternative to its text under "state".
 */
#include "engine/ffmpeg/ffmpeg_state.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

namespace ffmpeg_state {
CORVALITH_JSON_RECORD_FORM(Downloading, "Downloading", json::field("percent", &Downloading::percent))
CORVALITH_JSON_RECORD_FORM(Failed, "Failed", json::field("reason", &Failed::reason))
}  // namespace ffmpeg_state

// Ready, Missing and Unsupported have no fields, hence no record form above; they write the tag
// alone.
CORVALITH_JSON_UNION_FORM(FfmpegState, "FfmpegState", json::tag("state"), json::alt<ffmpeg_state::Ready>("ready"),
                          json::alt<ffmpeg_state::Missing>("missing"),
                          json::alt<ffmpeg_state::Downloading>("downloading"),
                          json::alt<ffmpeg_state::Failed>("failed"),
                          json::alt<ffmpeg_state::Unsupported>("unsupported"))

json::Value ffmpeg_state_to_json(const FfmpegState& state) { return json::to_value(state); }

}  // namespace corvalith::engine
