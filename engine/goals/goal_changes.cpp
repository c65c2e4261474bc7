/*
 * Sends every change of a goal down one path: the public functions build a store operation, and
 * change_goals takes the state lock, runs the operation and the reload in one blocking job, and
 * passes the fresh list to swap_and_publish. Create, replace and adjust test their input first and
 * return a refusal before the lock is taken. Delete leaves the test for a missing goal to the
 * store.
 */
#include "engine/goals/goal_changes.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/goals/goal_frames.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/ids.hpp"
#include "store/tables/audience/goals.hpp"

namespace corvalith::engine {

namespace {

EngineError goal_refusal(core::GoalProblem problem) { return EngineError::invalid(std::string(core::to_text(problem))); }

// The list read back, swapped in and sent out; the goal with `id` as the
// list now holds it.
std::optional<core::Goal> swap_and_publish(Engine& engine, std::vector<core::Goal> goals, const std::string& id) {
  // The goal is copied out before the update, because the swap leaves the old list in `goals`.
  std::optional<core::Goal> saved;
  for (const auto& g : goals) {
    if (g.id == id) saved = g;
  }
  engine.settings().update([&](SettingsState& s) { s.goals.swap(goals); });
  // publish_goals reads the list from the settings, so it has to come after the update or the old
  // goals would be sent.
  publish_goals(engine, engine.bus().take_seq());
  return saved;
}

// `op` changes the table; under the state lock, then the list is reloaded.
template <class Op>
async::Task<EngineResult<std::optional<core::Goal>>> change_goals(Engine& engine, std::string id, Op op) {
  auto locking = lock_engine_state(engine);
  // The guard lives in this coroutine's frame until the frames are sent, so another change made
  // through here can't slip in between the store write and the publishing.
  auto guard = co_await std::move(locking);
  auto job = run_blocking(engine, [op = std::move(op)](store::Database& db) -> store::StoreResult<std::vector<core::Goal>> {
    // A failed operation returns here, before the reload, so the settings keep their list and
    // nothing is published.
    CORVALITH_CHECK_OR_RETURN(op(db));
    return store::load_goals(db);
  });
  CORVALITH_CO_TRY(auto goals, co_await std::move(job));
  co_return swap_and_publish(engine, std::move(goals), id);
}

async::Task<EngineResult<core::Goal>> save_goal(Engine& engine, core::Goal goal) {
  // The lambda holds its own copy, as `goal` is needed below for the fallback answer.
  auto change = change_goals(engine, goal.id, [goal](store::Database& db) { return store::upsert_goal(db, goal); });
  CORVALITH_CO_TRY(auto saved, co_await std::move(change));
  co_return saved.value_or(std::move(goal));
}

}  // namespace

std::optional<core::Goal> goal_by_id(const SettingsService& settings, std::string_view id) {
  return settings.read([&](const SettingsState& s) -> std::optional<core::Goal> {
    for (const auto& g : s.goals) {
      if (g.id == id) return g;
    }
    return std::nullopt;
  });
}

async::Task<EngineResult<core::Goal>> create_goal(Engine& engine, core::GoalView view) {
  auto goal = core::goal_from_view(view);
  if (!goal) co_return std::unexpected(goal_refusal(goal.error()));
  // Trimmed just for the test, so an id of spaces alone counts as blank too.
  if (base::trim(goal->id).empty()) goal->id = store::new_ulid();
  // save_goal upserts: without this test a create with a taken id would overwrite that goal.
  if (goal_by_id(engine.settings(), goal->id)) {
    co_return std::unexpected(EngineError::conflict("A goal with that id already exists."));
  }
  auto save = save_goal(engine, std::move(*goal));
  co_return co_await std::move(save);
}

async::Task<EngineResult<core::Goal>> replace_goal(Engine& engine, std::string id, core::GoalView view) {
  auto found = goal_by_id(engine.settings(), id);
  // The upsert would create a goal that isn't there, so an unknown id has to be turned away here.
  if (!found) co_return std::unexpected(EngineError::not_found("goal"));
  auto goal = core::goal_from_view(view);
  if (!goal) co_return std::unexpected(goal_refusal(goal.error()));
  // Replaces whatever id the view carried, so the upsert lands on the goal the caller named.
  goal->id = std::move(id);
  goal->current = found->current;
  auto save = save_goal(engine, std::move(*goal));
  co_return co_await std::move(save);
}

async::Task<EngineResult<void>> delete_goal(Engine& engine, std::string id) {
  // The second delete of one id fails with "goal not found", which comes from the store operation.
  auto change = change_goals(engine, id, [id](store::Database& db) { return store::delete_goal(db, id); });
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(change));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<core::Goal>> adjust_goal(Engine& engine, std::string id, double delta) {
  auto found = goal_by_id(engine.settings(), id);
  if (!found) co_return std::unexpected(EngineError::not_found("goal"));
  // Turns the display amount into stored units by the goal's own rules; 2.5 is refused for a goal
  // that counts whole numbers.
  auto units = core::goal_amount_units(*found, delta);
  if (!units) co_return std::unexpected(goal_refusal(units.error()));
  // Both bounds are inclusive: 1'000'000'000'000 units pass here and one more is refused.
  if (*units < -kMaxGoalAdjustUnits || *units > kMaxGoalAdjustUnits) {
    co_return std::unexpected(EngineError::invalid("That change is too large."));
  }
  // Shared with the job, which runs to its end even when the caller is gone.
  auto adjusted = std::make_shared<std::optional<core::Goal>>();
  auto change = change_goals(engine, id, [id, units = *units, adjusted](store::Database& db) -> store::StoreStatus {
    // The adjusted row is kept as a second answer, for when the reloaded list doesn't hold the
    // goal.
    CORVALITH_TRY(*adjusted, store::adjust_goal_progress(db, id, units));
    return {};
  });
  CORVALITH_CO_TRY(auto listed, co_await std::move(change));
  // In order of preference: the goal from the reloaded list, the row as adjusted, then the copy
  // read at the start.
  co_return listed.value_or(adjusted->value_or(std::move(*found)));
}

}  // namespace corvalith::engine
