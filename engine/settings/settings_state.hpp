// The engine's settings state: the application settings, the alert rules, the
// chat filter, the text-to-speech policy, the chat bot's commands and timers,
// the ban list, the panic, loyalty and welcome settings, the goals, each
// platform's account status and the viewer tracking's per-platform live flags
// and counts. load_engine_settings reads it, with the saved alert queue, from
// the store once at start, before the engine exists.
//
// A document that can't be read as its type (damaged, written by something
// else, or not even text) does not stop the start: that document's defaults are
// used for the run, the damage is logged and listed for the page, and the stored
// row is left as it is until the user saves that setting again; a damaged saved
// alert queue starts empty the same way, and a damaged row of the alert rules,
// commands, timers or goals is left out of the run the same way. Only a
// database failure fails.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/alert_queue.hpp"
#include "core/alerts/alert_rule.hpp"
#include "core/bot/chat_bot_records.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/labels/goals.hpp"
#include "core/audience/loyalty.hpp"
#include "core/chat/panic.hpp"
#include "core/model/platform.hpp"
#include "core/speech/tts_settings.hpp"
#include "core/bot/welcome.hpp"
#include "engine/settings/engine_settings.hpp"
#include "store/db/database.hpp"
#include "store/tables/ban_list.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::engine {

struct AccountStatus {
  std::string state = "off";
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> login;
  std::optional<std::string> url;
  std::optional<std::string> detail;
  bool operator==(const AccountStatus&) const = default;
};
CORVALITH_JSON_RECORD(AccountStatus);

AccountStatus platform_state_default();

// The six entries every loaded state has, in this order.
inline constexpr std::string_view kAccountStatusNames[] = {"twitch", "youtube", "kick", "facebook", "obs", "relay"};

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
};

SettingsState settings_state_default();

// A settings document in use with its defaults because its row couldn't be read.
struct DamagedSetting {
  std::string key;
  std::string error;
  bool operator==(const DamagedSetting&) const = default;
};

struct LoadedSettings {
  SettingsState state;
  core::AlertQueue alert_queue;  // the saved one, or an empty queue
  std::vector<DamagedSetting> damaged;
  std::vector<store::DamagedRow> damaged_rows;  // left out of this run
};

// Blocking: run it on the blocking pool.
store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db);

}  // namespace corvalith::engine
