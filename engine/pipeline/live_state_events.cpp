/*
 * Turns a viewer count or a connector's status into a change of the settings state, then into
 * frames built from what that change returned. Copying the result out of the update means the
 * frames show the state as it was right after this event. The viewer path ends with the history
 * and Discord hand-offs, the connector path with a notice when one is due.
 */
#include "engine/pipeline/live_state_events.hpp"

#include <fmt/format.h>

#include <map>
#include <string>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "core/model/connector_entry.hpp"
#include "engine/bus/connector_status_frame.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"
#include "engine/events/event_frames.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};
}

// Replaces state and detail together, so an old detail cannot outlive its state. The time of the
// last event is left to the caller.
void set_connector_state(AccountStatus& entry, const core::ConnectorStatus& status) {
  core::ConnectorEntry shown = core::connector_entry_for(status);
  entry.state = std::move(shown.state);
  entry.detail = std::move(shown.detail);
}

void handle_viewer_count(EngineRef engine, const core::Event& event, std::uint64_t count) {
  base::log_debug(kLog, "viewer count platform={} count={}", core::platform_name(event.platform), count);
  const json::Value viewers = engine->settings().update([&](SettingsState& s) {
    // The new count replaces the platform's old one. With platforms at 30 and 12 the sum is 42; if
    // the first then falls to 20 the sum is 32, but the peak stays 42.
    s.viewers[event.platform] = count;
    std::uint64_t sum = 0;
    json::Value by_platform = json::Value::object();
    for (const auto& [platform, n] : s.viewers) {
      // A sum of outside counts saturates instead of wrapping.
      sum = n > UINT64_MAX - sum ? UINT64_MAX : sum + n;
      by_platform[std::string(core::platform_name(platform))] = n;
    }
    s.peak_viewers = std::max(s.peak_viewers, sum);
    return by_platform;
  });
  json::Value state = json::Value::object();
  state["viewers"] = viewers;
  LiveBus& bus = engine->bus();
  bus.send_overlay(build_state_frame(overlay_target::All{}, event.seq, state));
  bus.publish_live(build_platform_event_frame(event));
  note_history_event(engine, event, std::nullopt);
  notify_discord_perks(engine, event);
}

void handle_connector_status(EngineRef engine, const core::Event& event, const core::ConnectorStatus& status,
                             std::int64_t intake_ms) {
  const std::string name(core::platform_name(event.platform));
  struct Changed {
    std::string before;
    std::string after;
    std::map<std::string, AccountStatus> all;
  };
  Changed changed = engine->settings().update([&](SettingsState& s) {
    AccountStatus& entry = s.platform_states.try_emplace(name, platform_state_default()).first->second;
    // Copied before the entry is overwritten, as the notice depends on comparing the two states.
    std::string before = entry.state;
    set_connector_state(entry, status);
    entry.last_event_at = intake_ms;
    return Changed{std::move(before), entry.state, s.platform_states};
  });
  LiveBus& bus = engine->bus();
  bus.publish_live(connector_status_frame(changed.all));
  // The status frame above goes out even for a repeated state, since detail and time may have
  // changed. The notice needs a new state, so a connector that keeps reporting "sign_in_needed"
  // raises it once.
  if (changed.after == changed.before) return;
  const std::string_view label = core::platform_label(event.platform);
  std::string message;
  if (changed.after == "sign_in_needed") message = fmt::format("{} needs you to sign in again.", label);
  if (changed.after == "scopes_missing") message = fmt::format("{} needs more permissions.", label);
  // Any other new state, such as a recovery, ends here without a notice.
  if (message.empty()) return;
  bus.publish_live(build_notice_frame(Notice{.message = std::move(message),
                                             .key = "account:" + name,
                                             .action = NoticeAction{.label = "Reconnect", .href = "#/settings/accounts"},
                                             .level = NoticeLevel::Warn}));
}

}  // namespace corvalith::engine
