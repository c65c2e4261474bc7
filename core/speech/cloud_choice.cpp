/*
 * Gives CloudChoice its JSON form, whose one member is the optional "voice".
 */
#include "core/speech/cloud_choice.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(CloudChoice, "CloudChoice", json::kAllDefault, json::field("voice", &CloudChoice::voice))

}  // namespace corvalith::core
