/*
 * Turns each settings struct into a JSON value with json::to_value. The functions add, drop and
 * default nothing themselves, so each config type's own JSON form decides which members the page
 * sees.
 */
#include "core/settings/chat_feature_views.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

json::Value chat_safety_settings_to_json(const PanicConfig& panic) { return json::to_value(panic); }
json::Value filter_settings_to_json(const FilterConfig& filter) { return json::to_value(filter); }
json::Value loyalty_settings_to_json(const LoyaltyConfig& loyalty) { return json::to_value(loyalty); }
json::Value moments_settings_to_json(const MomentsConfig& moments) { return json::to_value(moments); }
json::Value welcome_settings_to_json(const WelcomeConfig& welcome) { return json::to_value(welcome); }

}  // namespace corvalith::core
