#include "server/routes/core/saved_state_routes.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/labels/goals.hpp"
#include "engine/designs/overlay_list.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/engine_access.hpp"
#include "server/routes/core/overlay_routes.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/route_views.hpp"

namespace corvalith::server {

async::Task<Response> read_settings_route(ServerState state, Request&) {
  co_return json_reply(200, json::value_to_text(app_settings_value(*state.engine)));
}

async::Task<Response> list_alert_rules_route(ServerState state, Request&) {
  const auto rules = state.engine->settings().read([](const engine::SettingsState& s) { return s.alert_rules; });
  co_return json_reply(200, json::to_text(rules));
}

async::Task<Response> list_goals_route(ServerState state, Request&) {
  const auto goals = state.engine->settings().read([](const engine::SettingsState& s) { return s.goals; });
  co_return json_reply(200, json::value_to_text(goals_to_json(goals)));
}

async::Task<Response> list_overlays_route(ServerState state, Request&) {
  auto listing = engine::list_overlays(*state.engine);
  auto overlays = co_await std::move(listing);
  if (!overlays) co_return engine_error_reply(std::move(overlays.error()));
  std::string out = "[";
  for (const auto& o : *overlays) {
    if (out.size() > 1) out += ',';
    out += overlay_view_text(*state.engine, o);
  }
  co_return json_reply(200, out + "]");
}

}  // namespace corvalith::server
