/*
 * Ties the caption structs to their JSON fields and refuses unknown ones.
 */
#include "engine/clips/caption_cues.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

using json::field;

// A cue may also come as an array, read by position, so this field order is part of the format.
CORVALITH_JSON_RECORD_FORM(Cue, "Cue", json::kDenyUnknown, field("start_ms", &Cue::start_ms),
                           field("end_ms", &Cue::end_ms), field("text", &Cue::text))

CORVALITH_JSON_RECORD_FORM(CuesBody, "CuesBody", json::kDenyUnknown, field("cues", &CuesBody::cues))

json::Value cues_to_json(std::span<const Cue> cues) {
  return json::to_value(std::vector<Cue>(cues.begin(), cues.end()));
}

}  // namespace corvalith::engine
