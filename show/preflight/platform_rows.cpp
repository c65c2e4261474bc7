/*
 * Builds the rows for platform connections and for the right to change stream info. The connection
 * rows combine two sources in the engine: whether a connector exists, and the state word kept in
 * the settings. The connector counts first; the word only refines the verdict on a platform that
 * has one. The stream-info rows come from the engine's reconnect hints instead and appear only for
 * problems.
 */
#include "show/preflight/platform_rows.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/accounts/connectors.hpp"
#include "engine/engine.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/streaminfo/stream_info_status.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistRow;
using core::ChecklistStatus;
using core::Platform;

namespace {

ChecklistFix accounts_fix() { return {"Accounts", "#/settings/accounts"}; }

// Starts as a connected row and is changed only by a known problem. A word that no branch names
// leaves it Ok, as long as there is a connector.
ChecklistRow platform_row(Platform p, const std::string& word, bool has_connector) {
  const std::string label(core::platform_label(p));
  ChecklistRow r{"platform:" + std::string(core::platform_name(p)), label, ChecklistStatus::Ok, label + " is connected.",
                 std::nullopt};
  // Status, detail and fix change together, so a problem row can't keep the connected text or lack
  // its link.
  auto problem = [&](ChecklistStatus status, std::string detail) {
    r.status = status;
    r.detail = std::move(detail);
    r.fix = accounts_fix();
  };
  if (!has_connector) {
    problem(ChecklistStatus::Fail, label + " isn't connected.");
  } else if (word == "reconnecting" || word == "disconnected") {
    problem(ChecklistStatus::Warn, label + " is reconnecting.");
  } else if (word == "sign_in_needed") {
    problem(ChecklistStatus::Fail, label + " needs you to sign in again.");
  } else if (word == "scopes_missing") {
    problem(ChecklistStatus::Warn, label + " is missing a permission.");
  }
  return r;
}

}  // namespace

void add_platform_rows(PreflightRun& run) {
  std::map<std::string, std::string> words;
  // Copies the words out, so the settings are not held while the rows are built.
  run.engine.settings().read([&](const engine::SettingsState& s) {
    for (const auto& [key, entry] : s.platform_states) words[key] = entry.state;
  });
  const auto& connectors = run.engine.connectors();
  std::vector<Platform> platforms = run.config.platforms;
  if (platforms.empty()) {
    // Facebook and the others are only checked when the show names them.
    for (Platform p : {Platform::Twitch, Platform::Youtube, Platform::Kick}) {
      if (connectors.connector_for(p) != nullptr) platforms.push_back(p);
    }
  }
  if (platforms.empty()) {
    run.checks.push_back({"platforms", "Platforms", ChecklistStatus::Warn,
                          "No platform connected: chat, alerts and stream info won't work.",
                          ChecklistFix{"Connect", "#/settings/accounts"}});
    return;
  }
  for (Platform p : platforms) {
    const auto it = words.find(std::string(core::platform_name(p)));
    // A platform without a stored state gets "off", which no branch matches, so the connector
    // alone decides: Twitch with a connector and no word is Ok, without one it fails.
    run.checks.push_back(platform_row(p, it == words.end() ? "off" : it->second, connectors.connector_for(p) != nullptr));
  }
}

async::Task<void> add_stream_info_rows(PreflightRun& run) {
  if (!run.config.preset_id) co_return;
  // The same rule, and the same sentence, as the stream info page's hint.
  auto reading = engine::reconnect_hint_text(run.engine);
  auto statuses = co_await std::move(reading);
  if (!statuses) co_return;
  for (const auto& s : *statuses) {
    // A platform that isn't connected is left to the platform rows. Of the others, one gets a row
    // when it can't edit and there is a hint to show.
    if (!s.connected || s.can_edit || !s.needs) continue;
    run.checks.push_back({"stream_info:" + std::string(core::platform_name(s.platform)), "Stream info",
                          ChecklistStatus::Warn, *s.needs, ChecklistFix{"Reconnect", "#/settings/accounts"}});
  }
}

}  // namespace corvalith::show
