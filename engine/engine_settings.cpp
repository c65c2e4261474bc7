/*
 * Says what the app's settings may hold and how they are named in JSON. check_engine_settings goes
 * through the rules in a fixed order, stops at the first one broken and returns a value for that
 * rule, which to_text turns into a message. For settings chosen from a list, that value carries
 * the very list that was checked, so the message names the words the check accepts.
 */
#include "engine/engine_settings.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "engine/locale_currency.hpp"

namespace corvalith::engine {

// A code that isn't three capital letters would be refused by check_engine_settings when used as
// the currency setting.
std::string default_currency() { return std::string(currency_for_locale(preferred_ui_language())); }

// The rule messages begin with these same keys, written out separately below, so a renamed key
// needs both places changed.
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

// The count must match the words. One too many would leave an empty string at the end, and an
// empty theme would then be accepted; one too few doesn't compile.
constexpr std::array<std::string_view, 13> kThemes = {"system", "dark",     "light",    "graphite", "slate",
                                                      "moonlight", "forest", "ember",  "obsidian", "daylight",
                                                      "mist",   "linen",    "contrast"};
constexpr std::array<std::string_view, 3> kMotion = {"system", "on", "off"};
constexpr std::array<std::string_view, 3> kPrivacy = {"public", "unlisted", "private"};
constexpr std::array<std::string_view, 3> kCrashReports = {"ask", "always", "never"};

// Compares exactly, so "Dark" is not found where the list has "dark".
bool allowed(const std::string& value, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), value) != words.end();
}

}  // namespace

// std::visit needs a case for each kind of rule, so a rule added to the variant doesn't compile
// until it has its text here.
std::string to_text(const SettingsRuleBroken& e) {
  return std::visit(base::Overload{
                        [](const settings_rule::KeepChatDays&) -> std::string {
                          // The bounds are written out by hand and must follow the ones in
                          // check_engine_settings.
                          return "keep_chat_days: keep chat for 1 to 3650 days.";
                        },
                        [](const settings_rule::OneOf& r) {
                          // For reduced_motion this builds "reduced_motion: use one of system, on,
                          // off."
                          std::string message = std::string(r.member) + ": use one of ";
                          for (std::size_t i = 0; i < r.allowed.size(); ++i) {
                            if (i > 0) message += ", ";
                            message += r.allowed[i];
                          }
                          return message + ".";
                        },
                        [](const settings_rule::Currency&) -> std::string {
                          return "currency: a three-letter code like INR or USD.";
                        },
                        [](const settings_rule::Language&) -> std::string {
                          return "language: a language tag like en or hi-IN.";
                        },
                    },
                    e);
}

// Only the first broken rule is reported: with 0 days and an unknown theme the caller hears of the
// days, and of the theme once the days are right.
std::expected<void, SettingsRuleBroken> check_engine_settings(const EngineSettings& s) {
  using Broken = std::unexpected<SettingsRuleBroken>;
  if (s.keep_chat_days < 1 || s.keep_chat_days > 3650) return Broken(settings_rule::KeepChatDays{});
  // Row i here is checked against list i in words, so a new setting needs its entry at the same
  // place in both. The loop counts these rows, and a shorter words would be read past its end.
  const std::pair<std::string_view, const std::string*> members[] = {
      {"theme", &s.theme}, {"reduced_motion", &s.reduced_motion}, {"youtube_privacy", &s.youtube_privacy},
      {"crash_reports", &s.crash_reports}};
  const std::span<const std::string_view> words[] = {kThemes, kMotion, kPrivacy, kCrashReports};
  for (std::size_t i = 0; i < std::size(members); ++i) {
    // The lists and the names last as long as the program, so a broken rule may still refer to
    // them after this call has returned.
    if (!allowed(*members[i].second, words[i])) return Broken(settings_rule::OneOf{members[i].first, words[i]});
  }
  // The length is tested on its own because all_of is true for an empty string. This looks at the
  // form only: "inr" fails, while three capitals pass whether or not such a currency exists.
  const bool currency_ok = s.currency.size() == 3 && std::all_of(s.currency.begin(), s.currency.end(), [](char c) {
                             return c >= 'A' && c <= 'Z';
                           });
  if (!currency_ok) return Broken(settings_rule::Currency{});
  // Also a check of form: "hi-IN" passes with five characters, "hi_IN" fails on the underscore and
  // "e" is too short.
  const bool language_ok = s.language.size() >= 2 && s.language.size() <= 35 &&
                           std::all_of(s.language.begin(), s.language.end(), [](char c) {
                             return base::is_ascii_alnum(c) || c == '-';
                           });
  if (!language_ok) return Broken(settings_rule::Language{});
  return {};
}

}  // namespace corvalith::engine
