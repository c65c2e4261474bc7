#include "server/routes/core/goal_routes.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "core/labels/goals.hpp"
#include "engine/bus/goal_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/ids.hpp"
#include "store/tables/audience/goals.hpp"

namespace corvalith::server {

namespace {

constexpr std::int64_t kMaxAdjustUnits = 1'000'000'000'000;

struct AdjustBody {
  double delta = 0;
};
CORVALITH_JSON_RECORD(AdjustBody);
CORVALITH_JSON_RECORD_FORM(AdjustBody, "AdjustBody", json::field("delta", &AdjustBody::delta))

std::optional<core::Goal> goal_in_memory(const engine::Engine& engine, const std::string& id) {
  return engine.settings().read([&](const engine::SettingsState& s) -> std::optional<core::Goal> {
    for (const auto& g : s.goals) {
      if (g.id == id) return g;
    }
    return std::nullopt;
  });
}

// The list read back, swapped in and sent out; the goal with `id` as the
// list now holds it.
std::optional<core::Goal> swap_and_publish(engine::Engine& engine, std::vector<core::Goal> goals, const std::string& id) {
  std::optional<core::Goal> saved;
  for (const auto& g : goals) {
    if (g.id == id) saved = g;
  }
  engine.settings().update([&](engine::SettingsState& s) { s.goals.swap(goals); });
  engine::publish_goals(engine, engine.bus().take_seq());
  return saved;
}

template <class Op>
async::Task<engine::EngineResult<std::optional<core::Goal>>> change_goals(engine::Engine& engine, std::string id, Op op) {
  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto job = engine::run_blocking(engine, [op = std::move(op)](store::Database& db) -> store::StoreResult<std::vector<core::Goal>> {
    if (auto done = op(db); !done) return std::unexpected(std::move(done.error()));
    return store::load_goals(db);
  });
  auto goals = co_await std::move(job);
  if (!goals) co_return std::unexpected(std::move(goals.error()));
  co_return swap_and_publish(engine, std::move(*goals), id);
}

Response goal_reply(unsigned status, const core::Goal& goal) { return json_reply(status, json::to_text(core::goal_to_view(goal))); }

async::Task<Response> save_goal(engine::Engine& engine, core::Goal goal, unsigned status) {
  auto change = change_goals(engine, goal.id, [goal](store::Database& db) { return store::upsert_goal(db, goal); });
  auto saved = co_await std::move(change);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  co_return goal_reply(status, saved->value_or(goal));
}

}  // namespace

async::Task<Response> create_goal_route(ServerState state, Request& request) {
  auto read = read_json_body<core::GoalView>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto goal = core::goal_from_view(*body);
  if (!goal) co_return invalid_reply(std::string(core::to_text(goal.error())));
  if (base::trim(goal->id).empty()) goal->id = store::new_ulid();
  engine::Engine& engine = *state.engine;
  if (goal_in_memory(engine, goal->id)) {
    co_return api_error_response(api_error(409, "conflict", "A goal with that id already exists."));
  }
  auto save = save_goal(engine, std::move(*goal), 201);
  co_return co_await std::move(save);
}

async::Task<Response> replace_goal_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<core::GoalView>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  auto found = goal_in_memory(engine, id);
  if (!found) co_return api_error_response(not_found_error("goal"));
  auto goal = core::goal_from_view(*body);
  if (!goal) co_return invalid_reply(std::string(core::to_text(goal.error())));
  goal->id = id;
  goal->current = found->current;
  auto save = save_goal(engine, std::move(*goal), 200);
  co_return co_await std::move(save);
}

async::Task<Response> delete_goal_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto change = change_goals(*state.engine, id, [id](store::Database& db) { return store::delete_goal(db, id); });
  auto done = co_await std::move(change);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return Response::empty(204);
}

async::Task<Response> adjust_goal_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<AdjustBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  engine::Engine& engine = *state.engine;
  auto found = goal_in_memory(engine, id);
  if (!found) co_return api_error_response(not_found_error("goal"));
  auto units = core::goal_amount_units(*found, body->delta);
  if (!units) co_return invalid_reply(std::string(core::to_text(units.error())));
  if (*units < -kMaxAdjustUnits || *units > kMaxAdjustUnits) co_return invalid_reply("That change is too large.");

  // The stored row is the base of the addition, so two adjusts both count.
  // Shared with the job, which runs to its end even when this request is gone.
  auto adjusted = std::make_shared<std::optional<core::Goal>>();
  auto change = change_goals(engine, id, [id, delta = *units, adjusted](store::Database& db) -> store::StoreStatus {
    auto goal = store::adjust_goal_progress(db, id, delta);
    if (!goal) return std::unexpected(std::move(goal.error()));
    *adjusted = std::move(*goal);
    return {};
  });
  auto done = co_await std::move(change);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return goal_reply(200, done->value_or(adjusted->value_or(*found)));
}

}  // namespace corvalith::server
