// The engine's settings state: the application settings, the chat filter, the
// ban list, each platform's account status and the viewer tracking's per-platform
// live flags and counts. load_engine_settings reads it from the store once at
// start, before the engine exists.
//
// A document that can't be read as its type (damaged, or written by something
// else) does not stop the start: that document's defaults are used for the run,
// the damage is logged and listed for the page, and the stored row is left as it
// is until the user saves that setting again. A database failure still fails.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/chat_filter.hpp"
#include "core/platform.hpp"
#include "engine/settings/engine_settings.hpp"
#include "store/db/database.hpp"
#include "store/tables/ban_list.hpp"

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
  core::FilterConfig filter;
  store::BanList ban_list;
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
  std::vector<DamagedSetting> damaged;
};

// Blocking: run it on the blocking pool.
store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db);

}  // namespace corvalith::engine
