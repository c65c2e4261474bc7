/*
 * These handlers read a rule or a clone request from the body, check whether the caller may change
 * custom code, and then await one engine operation. Body and platform errors are answered before
 * the engine is asked to write. The custom code check applies to requests that carry an API key
 * and has to come before the rule is moved into the engine call. Creating and replacing share
 * rule_reply, while cloning builds a view from the list of rules the engine wrote.
 */
#include "server/routes/core/alert_rule_routes.hpp"

#include <optional>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "engine/alerts/alert_rule_changes.hpp"
#include "engine/engine.hpp"
#include "server/access/remote_roles.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

using json::field;

struct ClonePlatformRuleBody {
  std::string platform;
  // May be left out of the body; it then stays empty and the custom code check is skipped.
  std::optional<core::AlertRule> rule;
};
CORVALITH_JSON_RECORD(ClonePlatformRuleBody);
CORVALITH_JSON_RECORD_FORM(ClonePlatformRuleBody, "ClonePlatformRuleBody",
                           field("platform", &ClonePlatformRuleBody::platform),
                           field("rule", &ClonePlatformRuleBody::rule, json::kDefault))

struct ClonedRulesView {
  core::AlertRule parent;
  core::AlertRule created;
  // Set when the split wrote a third rule, otherwise empty.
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

// Takes the engine's result whole, so the success status applies when there is a rule and an error
// picks its own reply.
Response rule_reply(unsigned status, engine::EngineResult<core::AlertRule> rule) {
  if (!rule) return engine_error_reply(std::move(rule.error()));
  return json_reply(status, json::to_text(*rule));
}

}  // namespace

async::Task<Response> create_alert_rule_route(ServerState state, Request& request) {
  auto read = read_json_body<core::AlertRule>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  // No id is passed, as a new rule has no saved one to be compared with.
  if (request.api_key && custom_code_changed(engine, std::nullopt, json::to_value(*body))) {
    co_return custom_code_refusal();
  }
  auto create = engine::create_alert_rule(engine, std::move(*body));
  co_return rule_reply(201, co_await std::move(create));
}

async::Task<Response> replace_alert_rule_route(ServerState state, Request& request) {
  // Copied into the coroutine, because it is used after the body has been awaited and a
  // string_view of it is taken below.
  const std::string id = *request.param("id");
  auto read = read_json_body<core::AlertRule>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  // An unknown id is answered as not found here, so that replacing doesn't reach the upsert with a
  // rule that was never saved.
  if (!engine::alert_rule_by_id(engine.settings(), id)) co_return api_error_response(not_found_error("alert rule"));
  if (request.api_key && custom_code_changed(engine, std::string_view(id), json::to_value(*body))) {
    co_return custom_code_refusal();
  }
  // The path decides which rule is written: a body with id "b" sent to rule "a" is saved as "a".
  body->id = id;
  auto save = engine::upsert_alert_rule(engine, std::move(*body));
  co_return rule_reply(200, co_await std::move(save));
}

async::Task<Response> delete_alert_rule_route(ServerState state, Request& request) {
  auto remove = engine::delete_alert_rule(*state.engine, *request.param("id"));
  auto done = co_await std::move(remove);
  if (!done) co_return engine_error_reply(std::move(done.error()));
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
  // The rule's presence is tested first, since it is dereferenced last. This must stay above the
  // split, which moves the rule away.
  if (body->rule && request.api_key && custom_code_changed(engine, std::string_view(id), json::to_value(*body->rule))) {
    co_return custom_code_refusal();
  }

  auto split = engine::split_alert_rule_platform(engine, id, *platform, std::move(body->rule));
  auto cloned = co_await std::move(split);
  if (!cloned) co_return engine_error_reply(std::move(cloned.error()));
  auto& written = cloned->written;
  ClonedRulesView view;
  // The engine's list is read by position and must hold at least one rule. With three written,
  // they are parent, created and sibling in that order; with two, the sibling stays empty; with
  // one, that rule is shown as both parent and created.
  view.parent = written.front();
  view.created = written.size() > 1 ? written[1] : written.front();
  if (written.size() > 2) view.sibling = written[2];
  view.updated_overlay_ids = std::move(cloned->changed_overlays);
  view.updated_design_ids = std::move(cloned->changed_designs);
  co_return json_reply(201, json::to_text(view));
}

}  // namespace corvalith::server
