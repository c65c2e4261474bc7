/*
 * Supplies the default settings state and the JSON form of an account status, and answers whether
 * a platform is live.
 */
#include "engine/settings_state.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "core/settings/feature_defaults.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(AccountStatus, "AccountStatus", json::kAllDefault,
                           json::field("state", &AccountStatus::state), json::field("name", &AccountStatus::name),
                           json::field("avatar_url", &AccountStatus::avatar_url),
                           json::field("login", &AccountStatus::login), json::field("url", &AccountStatus::url),
                           json::field("detail", &AccountStatus::detail),
                           json::field("last_event_at", &AccountStatus::last_event_at));

AccountStatus platform_state_default() { return AccountStatus{}; }

// Members not assigned here keep their own initial values: the rule, command, timer and goal lists
// and the maps are empty, and panic mode is off.
SettingsState settings_state_default() {
  SettingsState s;
  s.app = app_settings_default();
  s.filter = core::default_filter_config();
  s.tts = core::default_tts_policy();
  s.loyalty = core::default_loyalty_config();
  s.welcome = core::default_welcome_config();
  return s;
}

// An entry may be present with the value false, so the flags are checked and not just the map's
// size. An empty map gives false.
bool any_live(const SettingsState& s) {
  for (const auto& [platform, on] : s.live) {
    if (on) return true;
  }
  return false;
}

}  // namespace corvalith::engine
