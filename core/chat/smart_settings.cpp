/*
 * Defines how the smart moderation and reply settings map to JSON, with each member stored under
 * its own name.
 */
#include "core/chat/smart_settings.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// The names pair with the enumerators by position: Off, Suggest, Act. Reordering either list alone
// would change what a stored mode means.
CORVALITH_JSON_ENUM_FORM(ModerationMode, "off", "suggest", "act")

CORVALITH_JSON_RECORD_FORM(SmartSettings, "SmartSettings", json::kAllDefault,
                           json::field("moderation", &SmartSettings::moderation),
                           json::field("act_timeout_s", &SmartSettings::act_timeout_s),
                           json::field("rules", &SmartSettings::rules), json::field("replies", &SmartSettings::replies),
                           json::field("about", &SmartSettings::about),
                           json::field("about_approved", &SmartSettings::about_approved),
                           json::field("reply_gap_s", &SmartSettings::reply_gap_s))

}  // namespace corvalith::core
