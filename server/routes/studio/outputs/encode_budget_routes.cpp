/*
 * Both routes end in answer_budget, which awaits the engine's check and turns its result into a
 * 200 or an error reply. They differ in the optional they pass: nullopt for the saved settings, or
 * the value the body carried.
 */
#include "server/routes/studio/outputs/encode_budget_routes.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// Any JSON value: only the engine's check decides whether it reads as settings.
struct BudgetBody {
  json::Value settings;
};
CORVALITH_JSON_RECORD(BudgetBody);
CORVALITH_JSON_RECORD_FORM(BudgetBody, "EncodeBudgetRequest", json::field("settings", &BudgetBody::settings))

async::Task<Response> answer_budget(const ServerState& state, std::optional<json::Value> settings) {
  // An empty optional and a JSON null are different questions. A posted null arrives here as a
  // value, so it is refused as settings and never falls back to the saved ones.
  auto checking = engine::studio_encode_budget(*state.engine, std::move(settings));
  auto checked = co_await std::move(checking);
  if (!checked) co_return studio_engine_error_reply(std::move(checked.error()));
  co_return studio_value_reply(200, *checked);
}

}  // namespace

async::Task<Response> encode_budget_route(ServerState state, Request& /*request*/) {
  auto answering = answer_budget(state, std::nullopt);
  co_return co_await std::move(answering);
}

async::Task<Response> encode_budget_check_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<BudgetBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto answering = answer_budget(state, std::move(body->settings));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
