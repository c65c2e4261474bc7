// The application settings (settings key "engine"): how long chat is kept, the
// page's look, network access, update and start-up behaviour, language, currency,
// YouTube privacy and crash-report consent. Every member has a default; a stored
// document holds whatever was stored, and the value rules are checked only where
// the settings change.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/declare.hpp"

namespace corvalith::engine {

// The currency of the user's preferred interface language, looked up afresh.
[[nodiscard]] std::string default_currency();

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

[[nodiscard]] EngineSettings app_settings_default();

// The value rules of the application settings, one kind per broken rule.
namespace settings_rule {
struct KeepChatDays {};  // outside 1 to 3650
struct OneOf {           // a text member outside its allowed words
  std::string_view member;
  std::span<const std::string_view> allowed;
};
struct Currency {};  // not three letters A-Z
struct Language {};  // not a language tag
}  // namespace settings_rule

using SettingsRuleBroken =
    std::variant<settings_rule::KeepChatDays, settings_rule::OneOf, settings_rule::Currency, settings_rule::Language>;

// "keep_chat_days: keep chat for 1 to 3650 days.", "theme: use one of system,
// dark, ...", "currency: a three-letter code like INR or USD.", "language: a
// language tag like en or hi-IN."
[[nodiscard]] std::string to_text(const SettingsRuleBroken& e);

// The first broken value rule, or nothing when every value is allowed.
[[nodiscard]] std::expected<void, SettingsRuleBroken> check_engine_settings(const EngineSettings& s);

}  // namespace corvalith::engine
