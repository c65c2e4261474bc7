/*
 * Gives the cloud text-to-speech answer and the two records inside it their JSON forms, each
 * pairing a JSON name with a struct member. cloud_tts_view_to_json then hands a whole view to
 * json::to_value, which works from these forms. A member added to one of the structs needs a field
 * here as well, or it stays out of the answer.
 */
#include "core/speech/cloud_tts_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

// The order of the fields doesn't set the order of the text: TtsUsage lists used, limit and
// reset_at, and is written as limit, reset_at, used.
CORVALITH_JSON_RECORD_FORM(CloudVoice, "CloudVoice", json::field("id", &CloudVoice::id),
                           json::field("name", &CloudVoice::name), json::field("language", &CloudVoice::language),
                           json::field("gender", &CloudVoice::gender), json::field("family", &CloudVoice::family))

CORVALITH_JSON_RECORD_FORM(TtsUsage, "TtsUsage", json::field("used", &TtsUsage::used),
                           json::field("limit", &TtsUsage::limit), json::field("reset_at", &TtsUsage::reset_at))

CORVALITH_JSON_RECORD_FORM(CloudTtsView, "CloudTtsView", json::field("voice", &CloudTtsView::voice),
                           json::field("available", &CloudTtsView::available),
                           json::field("resting", &CloudTtsView::resting), json::field("usage", &CloudTtsView::usage),
                           json::field("fallback", &CloudTtsView::fallback),
                           json::field("max_chars", &CloudTtsView::max_chars),
                           json::field("voices", &CloudTtsView::voices))

json::Value cloud_tts_view_to_json(const CloudTtsView& view) { return json::to_value(view); }

}  // namespace corvalith::core
