/*
 * Builds the JSON object for the page in two phases. One settings read copies out the link states,
 * live flags, panic flag and a finished session document together, so these members come from a
 * single read. After it returns, the Safe Mode snapshot is added and the store is asked, through
 * awaited jobs, whether set-up is done. A store failure becomes a false setup_done, not an error.
 */
#include "engine/start/app_status.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "core/model/money.hpp"
#include "core/model/platform.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/running_marker.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {

namespace {

async::Task<bool> setup_done(const Engine& engine) {
  auto read = read_setting_json_job(engine, std::string(settings_key::kSetupDone));
  auto stored = co_await std::move(read);
  // The mark counts only if the read worked, a value is stored and that value is the boolean true.
  // A stored false, a number or a string falls through to the overlay check, so a stored false can
  // still end as done.
  if (stored && *stored && (*stored)->is_boolean() && (*stored)->get<bool>()) co_return true;
  // Installs from before the mark count as set up once they have an overlay.
  auto listing = run_blocking(engine, [](store::Database& db) { return store::list_overlays(db); });
  auto overlays = co_await std::move(listing);
  co_return overlays && !overlays->empty();
}

// Null when there is no tip, else a two-element array: the string first, then the amount.
json::Value tip_pair(const std::optional<std::pair<std::string, core::Money>>& tip) {
  if (!tip) return json::Value();
  return json::Value::array({json::Value(tip->first), json::to_value(tip->second)});
}

// The stream session as the status shows it: every member always there, the
// tips one amount per currency in the order first taken.
json::Value session_document(const SettingsState& s) {
  const StreamRun& run = s.stream;
  json::Value lines = json::Value::object();
  for (const auto& [platform, count] : run.chat_lines) lines[std::string(core::platform_name(platform))] = count;
  json::Value tips = json::Value::array();
  // The stored pair has the currency first and Money takes the minor units first, so the two
  // change places here.
  for (const auto& [currency, minor] : run.money_totals) tips.push_back(json::to_value(core::Money{minor, currency}));
  json::Value out = json::Value::object();
  out["bits"] = run.bits;
  out["chat_lines"] = std::move(lines);
  out["credits"] = json::to_value(run.credits);
  out["follows"] = run.follows;
  out["latest_follower"] = run.latest_follower ? json::Value(*run.latest_follower) : json::Value();
  out["latest_sub"] = run.latest_sub ? json::Value(*run.latest_sub) : json::Value();
  out["latest_tip"] = tip_pair(run.latest_tip);
  out["peak_viewers"] = s.peak_viewers;
  // Zero or below means no start time and is shown as null.
  out["started_at"] = run.started_at > 0 ? json::Value(run.started_at) : json::Value();
  out["subs"] = run.subs;
  out["tips"] = std::move(tips);
  out["top_tip"] = tip_pair(run.top_tip);
  return out;
}

}  // namespace

async::Task<json::Value> app_status(const Engine& engine) {
  struct Copy {
    std::map<std::string, AccountStatus> connectors;
    json::Value live;
    bool panic = false;
    json::Value session;
  };
  // Everything needed is copied inside the callback, so nothing refers to the settings state
  // across the co_await further down.
  Copy copy = engine.settings().read([](const SettingsState& s) {
    Copy c{s.platform_states, json::Value::object(), s.panic_on, session_document(s)};
    // Facebook's live state is not tracked by viewers, so it has no member.
    for (const core::Platform p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
      // A platform without an entry is shown as false, so the three members are always present.
      const auto it = s.live.find(p);
      c.live[std::string(core::platform_name(p))] = it != s.live.end() && it->second;
    }
    return c;
  });
  json::Value out = json::Value::object();
  out["connectors"] = json::to_value(copy.connectors);
  // No headless build exists: the program always has its Studio.
  out["headless"] = false;
  out["live"] = std::move(copy.live);
  out["panic"] = copy.panic;
  out["session"] = std::move(copy.session);
  out["safe_mode"] = json::to_value(safe_mode_snapshot(engine));
  auto checking = setup_done(engine);
  out["setup_done"] = co_await std::move(checking);
  co_return out;
}

}  // namespace corvalith::engine
