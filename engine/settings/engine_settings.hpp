// The application settings (settings key "engine"): how long chat is kept, the
// page's look, network access, update and start-up behaviour, language, currency,
// YouTube privacy and crash-report consent. Every member has a default; a stored
// document holds whatever was stored, and the value rules are checked only where
// the settings change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::engine {

// The currency of the user's preferred interface language, looked up afresh.
std::string default_currency();

struct EngineSettings {
  std::uint32_t keep_chat_days = 30;
  bool test_alerts = true;
  bool bot_enabled = true;
  bool auto_ban_on_sight = true;
  std::string theme = "system";
  std::string reduced_motion = "system";
  bool low_motion_overlays = false;
  bool lan_access = false;
  bool api_keys_over_lan = false;
  bool never_update_while_live = true;
  bool launch_at_login = false;
  bool close_to_tray = true;
  std::string language = "en";
  std::string currency = default_currency();
  std::string youtube_privacy = "public";
  std::string crash_reports = "ask";
  bool operator==(const EngineSettings&) const = default;
};
CORVALITH_JSON_RECORD(EngineSettings);

EngineSettings app_settings_default();

// The first broken value rule's message, or nothing when every value is allowed.
std::optional<std::string> check_engine_settings(const EngineSettings& s);

}  // namespace corvalith::engine
