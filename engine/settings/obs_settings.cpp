/*
 * Binds the members of the two OBS documents to their stored JSON names.
 */
#include "engine/settings/obs_settings.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

// Only `manual` may be missing from the written text: kSkipNone drops it when unset, so unset
// stays distinct from false.
CORVALITH_JSON_RECORD_FORM(ObsSettings, "ObsSettings", json::kAllDefault, json::field("host", &ObsSettings::host),
                           json::field("port", &ObsSettings::port),
                           json::field("manual", &ObsSettings::manual, json::kSkipNone));

CORVALITH_JSON_RECORD_FORM(ObswsSettings, "ObswsSettings", json::kAllDefault,
                           json::field("enabled", &ObswsSettings::enabled), json::field("port", &ObswsSettings::port),
                           json::field("lan", &ObswsSettings::lan));

}  // namespace corvalith::engine
