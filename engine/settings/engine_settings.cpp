/*
 * Gives the application settings their JSON member names, their defaults and their value rules.
 * The rules are kept apart from the JSON form: check_engine_settings tries them in a fixed order
 * and stops at the first broken one, whose message starts with the member's name.
 */
#include "engine/settings/engine_settings.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/json/form.hpp"
#include "engine/locale_currency.hpp"

namespace corvalith::engine {

// EngineSettings uses this as the initialiser of its currency, so building a default value makes
// the lookup, and two defaults compare equal only while it gives the same code.
std::string default_currency() { return std::string(currency_for_locale(preferred_ui_language())); }

// The quoted names are those in stored documents; after a rename, the value in an existing row no
// longer matches its member.
CORVALITH_JSON_RECORD_FORM(EngineSettings, "EngineSettings", json::kAllDefault,
                           json::field("keep_chat_days", &EngineSettings::keep_chat_days),
                           json::field("test_alerts", &EngineSettings::test_alerts),
                           json::field("bot_enabled", &EngineSettings::bot_enabled),
                           json::field("auto_ban_on_sight", &EngineSettings::auto_ban_on_sight),
                           json::field("theme", &EngineSettings::theme),
                           json::field("reduced_motion", &EngineSettings::reduced_motion),
                           json::field("low_motion_overlays", &EngineSettings::low_motion_overlays),
                           json::field("lan_access", &EngineSettings::lan_access),
                           json::field("api_keys_over_lan", &EngineSettings::api_keys_over_lan),
                           json::field("never_update_while_live", &EngineSettings::never_update_while_live),
                           json::field("launch_at_login", &EngineSettings::launch_at_login),
                           json::field("close_to_tray", &EngineSettings::close_to_tray),
                           json::field("language", &EngineSettings::language),
                           json::field("currency", &EngineSettings::currency),
                           json::field("youtube_privacy", &EngineSettings::youtube_privacy),
                           json::field("crash_reports", &EngineSettings::crash_reports));

EngineSettings app_settings_default() { return EngineSettings{}; }

namespace {

// Matches exactly, case included. For example, "fast" for reduced_motion gives "reduced_motion:
// use one of system, on, off."
template <std::size_t N>
std::optional<std::string> one_of(std::string_view member, const std::string& value,
                                  const std::array<std::string_view, N>& allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return std::nullopt;
  std::string message = std::string(member) + ": use one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) message += ", ";
    message += allowed[i];
  }
  return message + ".";
}

// The size must equal the number of names: a larger one would leave empty entries at the end, and
// an empty theme would then be accepted. The default in EngineSettings has to stay in its list,
// here and in the three below.
constexpr std::array<std::string_view, 13> kThemes = {"system", "dark",     "light",    "graphite", "slate",
                                                      "moonlight", "forest", "ember",  "obsidian", "daylight",
                                                      "mist",   "linen",    "contrast"};
constexpr std::array<std::string_view, 3> kMotion = {"system", "on", "off"};
constexpr std::array<std::string_view, 3> kPrivacy = {"public", "unlisted", "private"};
constexpr std::array<std::string_view, 3> kCrashReports = {"ask", "always", "never"};

}  // namespace

std::optional<std::string> check_engine_settings(const EngineSettings& s) {
  // The count is unsigned, so 0 is the only value below the range.
  if (s.keep_chat_days < 1 || s.keep_chat_days > 3650) return "keep_chat_days: keep chat for 1 to 3650 days.";
  if (auto m = one_of("theme", s.theme, kThemes)) return m;
  if (auto m = one_of("reduced_motion", s.reduced_motion, kMotion)) return m;
  if (auto m = one_of("youtube_privacy", s.youtube_privacy, kPrivacy)) return m;
  if (auto m = one_of("crash_reports", s.crash_reports, kCrashReports)) return m;
  // Only the form is checked, with plain ASCII ranges: "INR" passes and so does an unassigned
  // "ZZZ", while "inr" and "RS" are refused.
  const bool currency_ok = s.currency.size() == 3 && std::all_of(s.currency.begin(), s.currency.end(), [](char c) {
                             return c >= 'A' && c <= 'Z';
                           });
  if (!currency_ok) return "currency: a three-letter code like INR or USD.";
  // Length and characters only: "en" and "hi-IN" pass, "e" is too short and "en_US" fails on its
  // underscore.
  const bool language_ok = s.language.size() >= 2 && s.language.size() <= 35 &&
                           std::all_of(s.language.begin(), s.language.end(), [](char c) {
                             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                    c == '-';
                           });
  if (!language_ok) return "language: a language tag like en or hi-IN.";
  return std::nullopt;
}

}  // namespace corvalith::engine
