#include "server/routes/core/alert_rule_routes.hpp"

#include <algorithm>
#include <optional>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/whitespace.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/alerts/rules/alert_rule_check.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "server/access/remote_roles.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/overlay_routes.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/alert_rule_clone.hpp"
#include "store/ids.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::server {

namespace {

using json::field;

struct ClonePlatformRuleBody {
  std::string platform;
  std::optional<core::AlertRule> rule;
};
CORVALITH_JSON_RECORD(ClonePlatformRuleBody);
CORVALITH_JSON_RECORD_FORM(ClonePlatformRuleBody, "ClonePlatformRuleBody",
                           field("platform", &ClonePlatformRuleBody::platform),
                           field("rule", &ClonePlatformRuleBody::rule, json::kDefault))

struct ClonedRulesView {
  core::AlertRule parent;
  core::AlertRule created;
  std::optional<core::AlertRule> sibling;
  std::vector<std::string> updated_overlay_ids;
  std::vector<std::string> updated_design_ids;
};
CORVALITH_JSON_RECORD(ClonedRulesView);
CORVALITH_JSON_RECORD_FORM(ClonedRulesView, "ClonedRulesView", field("parent", &ClonedRulesView::parent),
                           field("created", &ClonedRulesView::created), field("sibling", &ClonedRulesView::sibling),
                           field("updated_overlay_ids", &ClonedRulesView::updated_overlay_ids),
                           field("updated_design_ids", &ClonedRulesView::updated_design_ids))

Response custom_code_refusal() {
  return api_error_response(api_error(403, "forbidden", "Custom alert code can only be added or changed on the PC itself.",
                                      "Everything else about an alert works with an API key."));
}

bool rule_in_memory(const engine::Engine& engine, const std::string& id) {
  return engine.settings().read([&](const engine::SettingsState& s) {
    return std::any_of(s.alert_rules.begin(), s.alert_rules.end(), [&](const core::AlertRule& r) { return r.id == id; });
  });
}

void swap_rules(engine::Engine& engine, std::vector<core::AlertRule> rules) {
  engine.settings().update([&](engine::SettingsState& s) { s.alert_rules.swap(rules); });
}

// Checked, saved, the list read back and swapped in, under the state lock.
async::Task<engine::EngineResult<core::AlertRule>> upsert_alert_rule(engine::Engine& engine, core::AlertRule rule) {
  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  if (auto problem = core::validate_alert_rule(rule)) {
    co_return std::unexpected(engine::EngineError::invalid(core::rule_validation_error_fmt(*problem)));
  }
  auto job = engine::run_blocking(engine, [rule](store::Database& db) -> store::StoreResult<std::vector<core::AlertRule>> {
    if (auto saved = store::save_alert_rule(db, rule); !saved) return std::unexpected(std::move(saved.error()));
    return store::list_alert_rules(db);
  });
  auto rules = co_await std::move(job);
  if (!rules) co_return std::unexpected(std::move(rules.error()));
  swap_rules(engine, std::move(*rules));
  co_return rule;
}

}  // namespace

async::Task<Response> create_alert_rule_route(ServerState state, Request& request) {
  auto read = read_json_body<core::AlertRule>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  if (request.api_key && custom_code_changed(engine, std::nullopt, json::to_value(*body))) {
    co_return custom_code_refusal();
  }
  if (base::trim(body->id).empty()) body->id = store::new_ulid();
  if (rule_in_memory(engine, body->id)) {
    co_return api_error_response(api_error(409, "conflict", "A rule with that id already exists."));
  }
  auto save = upsert_alert_rule(engine, std::move(*body));
  auto saved = co_await std::move(save);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  co_return json_reply(201, json::to_text(*saved));
}

async::Task<Response> replace_alert_rule_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<core::AlertRule>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  if (!rule_in_memory(engine, id)) co_return api_error_response(not_found_error("alert rule"));
  if (request.api_key && custom_code_changed(engine, std::string_view(id), json::to_value(*body))) {
    co_return custom_code_refusal();
  }
  body->id = id;
  auto save = upsert_alert_rule(engine, std::move(*body));
  auto saved = co_await std::move(save);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  co_return json_reply(200, json::to_text(*saved));
}

async::Task<Response> delete_alert_rule_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  engine::Engine& engine = *state.engine;
  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto job = engine::run_blocking(engine, [id](store::Database& db) -> store::StoreResult<std::vector<core::AlertRule>> {
    if (auto removed = store::remove_alert_rule(db, id); !removed) return std::unexpected(std::move(removed.error()));
    return store::list_alert_rules(db);
  });
  auto rules = co_await std::move(job);
  if (!rules) co_return engine_error_reply(std::move(rules.error()));
  swap_rules(engine, std::move(*rules));
  co_return Response::empty(204);
}

async::Task<Response> clone_alert_rule_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<ClonePlatformRuleBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto platform = parse_alert_platform_param(body->platform);
  if (!platform) co_return api_error_response(std::move(platform.error()));
  engine::Engine& engine = *state.engine;
  if (body->rule && request.api_key && custom_code_changed(engine, std::string_view(id), json::to_value(*body->rule))) {
    co_return custom_code_refusal();
  }

  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto job = engine::run_blocking(engine, [id, p = *platform, edited = std::move(body->rule)](store::Database& db) {
    return store::refuse_platform_without_alerts(db, p, id, edited);
  });
  auto cloned = co_await std::move(job);
  if (!cloned) co_return engine_error_reply(std::move(cloned.error()));
  swap_rules(engine, std::move(cloned->rules));
  for (const auto& overlay_id : cloned->changed_overlays) {
    auto load = engine::run_blocking(engine, [overlay_id](store::Database& db) { return store::get_overlay(db, overlay_id); });
    auto overlay = co_await std::move(load);
    if (overlay) publish_overlay_config(engine, *overlay);
  }

  auto& written = cloned->written;
  ClonedRulesView view;
  view.parent = written.front();
  view.created = written.size() > 1 ? written[1] : written.front();
  if (written.size() > 2) view.sibling = written[2];
  view.updated_overlay_ids = std::move(cloned->changed_overlays);
  view.updated_design_ids = std::move(cloned->changed_designs);
  co_return json_reply(201, json::to_text(view));
}

}  // namespace corvalith::server
