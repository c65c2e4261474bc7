// The engine's settings state: the application settings, the alert rules, the
// chat filter, the text-to-speech policy, the chat bot's commands and timers,
// the ban list, the panic, loyalty and welcome settings, the goals, each
// platform's account status and the viewer tracking's per-platform live flags
// and counts. load_engine_settings ("engine/jobs/settings/settings_load.hpp") reads
// it at start; the engine keeps it in its SettingsService.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/bot/commands/chat_bot_records.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/labels/credits.hpp"
#include "core/labels/goals.hpp"
#include "core/audience/loyalty.hpp"
#include "core/chat/panic.hpp"
#include "core/design/design.hpp"
#include "core/model/money.hpp"
#include "core/model/platform.hpp"
#include "core/speech/tts_settings.hpp"
#include "core/bot/replies/welcome.hpp"
#include "engine/engine_settings.hpp"
#include "store/tables/chat/ban_list.hpp"

namespace corvalith::engine {

struct AccountStatus {
  std::string state = "off";
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> login;
  std::optional<std::string> url;
  std::optional<std::string> detail;
  std::optional<std::int64_t> last_event_at;  // the platform's latest logged event, Unix ms
  bool operator==(const AccountStatus&) const = default;
};
CORVALITH_JSON_RECORD(AccountStatus);

[[nodiscard]] AccountStatus platform_state_default();

// The six entries every loaded state has, in this order.
inline constexpr std::string_view kAccountStatusNames[] = {"twitch", "youtube", "kick", "facebook", "obs", "relay"};

// The stream on air as the events see it: begun by the first platform that
// goes live, renewed only when no platform was live before.
struct StreamRun {
  bool in_progress = false;
  std::int64_t started_at = 0;  // Unix ms
  core::CreditsRoll credits;
  std::vector<std::pair<std::string, std::int64_t>> money_totals;  // currency, minor units
  std::set<std::string> source_ids;  // payments whose totals stay as they are
  // The session's counters; additions stop at the largest value.
  std::uint32_t follows = 0;
  std::uint32_t subs = 0;  // subscriptions bought, and each gift of a batch
  std::uint64_t bits = 0;
  std::map<core::Platform, std::uint32_t> chat_lines;
  std::optional<std::string> latest_follower;
  std::optional<std::string> latest_sub;  // the latest subscriber, or gifter of a batch
  std::optional<std::pair<std::string, core::Money>> latest_tip;
  // The first tip, then only a larger one in the same currency: amounts in
  // two currencies are never weighed against each other.
  std::optional<std::pair<std::string, core::Money>> top_tip;
};

struct SettingsState {
  EngineSettings app;
  std::vector<core::AlertRule> alert_rules;
  core::FilterConfig filter;
  core::TtsPolicy tts;
  std::vector<core::Command> commands;
  std::vector<core::Timer> timers;
  store::BanList ban_list;
  core::PanicConfig panic;
  std::vector<core::Goal> goals;
  core::LoyaltyConfig loyalty;
  core::WelcomeConfig welcome;
  std::map<std::string, AccountStatus> platform_states;
  std::map<core::Platform, bool> live;                // viewer tracking: platform is live
  std::map<core::Platform, std::uint64_t> viewers;    // viewer tracking: current count
  std::uint64_t peak_viewers = 0;                     // the largest sum of counts seen; only raised
  bool panic_on = false;          // run-time: panic mode is on
  bool panic_paused_tts = false;  // run-time: panic mode paused text-to-speech
  StreamRun stream;
  std::optional<core::Design> alert_design;  // the active alert design, when one is chosen and found
};

[[nodiscard]] SettingsState settings_state_default();

// Whether any platform is live now.
[[nodiscard]] bool any_live(const SettingsState& s);

}  // namespace corvalith::engine
