/*
 * Stores goals as JSON documents and moves their progress. Each event's share is recorded in a
 * table of contributions in the same transaction that changes the goal, so the two cannot drift
 * apart: a repeated event finds its record and changes nothing, and a refund reads the records
 * back, deletes them and subtracts their amounts. Recording, refunds and manual adjustments all go
 * through one read, add and write step. Saving an edited goal takes the progress from the stored
 * row, not from the caller.
 */
#include "store/tables/audience/goals.hpp"

#include "base/json/json.hpp"
#include "base/saturating.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// Used where a goal is about to be changed: text that can't be read must stop the change, or the
// write that follows would replace it.
StoreResult<core::Goal> goal_text(const std::string& text) {
  auto g = json::from_text<core::Goal>(text);
  if (!g) return std::unexpected(StoreError::damaged("a saved goal", json::to_text(g.error())));
  return std::move(*g);
}

}  // namespace

StoreResult<std::vector<core::Goal>> load_goals(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // Rowid order is the order in which goals were first saved. The upsert updates a row in place,
    // so an edited goal keeps its spot.
    return query_rows(c, "SELECT goal FROM goals ORDER BY rowid", {},
                      [](const Row& r) { return read_json_column<core::Goal>(r, 0); });
  });
}

StoreResult<ReadableRows<core::Goal>> load_readable_goals(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_readable_rows<core::Goal>(c, "goals", "SELECT rowid, id, goal FROM goals ORDER BY rowid");
  });
}

std::string_view to_text(StoredGoalProblem problem) noexcept {
  switch (problem) {
    case StoredGoalProblem::Title: return "a goal needs a title of up to 80 characters";
    case StoredGoalProblem::Target: return "the target must be more than zero";
    case StoredGoalProblem::NoCurrency: return "a tips goal needs a currency";
  }
  // Reached only with a value that is none of the enumerators.
  return {};
}

std::optional<StoredGoalProblem> goal_problem(const core::Goal& goal) {
  // Blank titles are caught by trimming, but the length is counted on the title as given, outer
  // spaces included. It counts characters, not bytes: 80 times "é" is 160 bytes and still fits.
  if (base::trim(goal.title).empty() || base::count_chars(goal.title) > kMaxGoalTitleChars) {
    return StoredGoalProblem::Title;
  }
  if (goal.target < 1) return StoredGoalProblem::Target;
  if (goal.kind == core::GoalKind::Tips && !goal.currency) return StoredGoalProblem::NoCurrency;
  return std::nullopt;
}

// The caller's `current` is stored only for a new goal or over an unreadable one. Otherwise the
// stored progress wins, so an editor holding an old copy can't undo contributions that arrived
// meanwhile.
StoreStatus upsert_goal(Database& db, const core::Goal& goal) {
  if (auto problem = goal_problem(goal)) return std::unexpected(StoreError::invalid(std::string(to_text(*problem))));
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // Read inside the write transaction, so that no contribution can land between this read and
    // the write below.
    CORVALITH_TRY(auto stored_text, query_optional(c, "SELECT goal FROM goals WHERE id = ?1", {goal.id}, col0_text));
    core::Goal to_store = goal;
    if (stored_text) {
      // An unreadable stored goal is simply replaced.
      if (auto stored = json::from_text<core::Goal>(*stored_text)) {
        // Progress only has meaning in its kind and currency. A tips goal in EUR standing at 500
        // keeps the 500 when its title changes, but a switch to USD is refused; at 0 the switch
        // goes through.
        if (stored->kind == goal.kind && stored->currency == goal.currency) {
          to_store.current = stored->current;
        } else if (stored->current != 0) {
          return std::unexpected(StoreError::invalid(
              "This goal already has progress, so its kind and currency can't change. Make a new goal instead."));
        } else {
          // Set explicitly, so that a `current` sent along with the new kind or currency is not
          // taken over.
          to_store.current = 0;
        }
      }
    }
    CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO goals(id, goal) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET goal = excluded.goal",
                  {to_store.id, json::to_text(to_store)}));
    return {};
  });
}

StoreStatus delete_goal(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM goals WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("goal"));
  return {};
}

// Reads the document, adds and writes it back, so it needs the caller's write transaction; in a
// plain connection two such steps could lose one of the additions. An unknown goal gives none, not
// an error.
StoreResult<std::optional<core::Goal>> add_to_goal_current(Connection& c, std::string_view goal_id, std::int64_t delta) {
  CORVALITH_TRY(auto text, query_optional(c, "SELECT goal FROM goals WHERE id = ?1", {goal_id}, col0_text));
  if (!text) return std::optional<core::Goal>{};
  CORVALITH_TRY(auto goal, goal_text(*text));
  // The sum stops at the 64-bit limits instead of wrapping. It has no floor at zero: 3 with a
  // delta of -5 becomes -2.
  goal.current = base::add_saturating(goal.current, delta);
  CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE goals SET goal = ?2 WHERE id = ?1", {goal_id, json::to_text(goal)}));
  return std::optional(std::move(goal));
}

StoreResult<std::optional<core::Goal>> record_goal_contribution(Database& db, std::string_view goal_id,
                                                                core::Platform platform, std::string_view source_id,
                                                                std::int64_t amount) {
  if (amount == 0) return std::optional<core::Goal>{};
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::optional<core::Goal>> {
    // The contribution goes in before the progress moves. An ignored insert changes no row, so n
    // is 0 for an event this goal has counted already, and the goal is left alone.
    CORVALITH_TRY(auto n, execute(c,
                        "INSERT OR IGNORE INTO goal_contributions(goal_id, platform, source_id, amount) VALUES "
                        "(?1, ?2, ?3, ?4)",
                        {goal_id, core::platform_name(platform), source_id, amount}));
    if (n == 0) return std::optional<core::Goal>{};
    return add_to_goal_current(c, goal_id, amount);
  });
}

// Writes no contribution record, so a later refund of an event does not touch what was adjusted
// here.
StoreResult<core::Goal> adjust_goal_progress(Database& db, std::string_view goal_id, std::int64_t delta) {
  CORVALITH_TRY(auto goal, db.with_write_transaction([&](Connection& c) { return add_to_goal_current(c, goal_id, delta); }));
  if (!goal) return std::unexpected(StoreError::not_found("goal"));
  return std::move(*goal);
}

StoreResult<std::vector<core::Goal>> refund_goal_contributions(Database& db, core::Platform platform,
                                                               std::string_view source_id) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::vector<core::Goal>> {
    struct Contribution {
      std::string goal_id;
      std::int64_t amount;
    };
    // The amounts have to be read before the delete below removes them. With the records gone, a
    // second refund of the same event finds no rows and subtracts nothing.
    CORVALITH_TRY(auto rows,
        query_rows(c, "SELECT goal_id, amount FROM goal_contributions WHERE platform = ?1 AND source_id = ?2",
                   {core::platform_name(platform), source_id}, [](const Row& r) -> StoreResult<Contribution> {
                     CORVALITH_TRY(auto id, r.text(0));
                     CORVALITH_TRY(auto amount, r.i64(1));
                     return Contribution{std::move(id), amount};
                   }));
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM goal_contributions WHERE platform = ?1 AND source_id = ?2",
                  {core::platform_name(platform), source_id}));
    std::vector<core::Goal> changed;
    for (const auto& row : rows) {
      // The lowest 64-bit value has no positive counterpart, and negating it would overflow, so
      // the highest value stands in. Any other amount is simply negated: 250 goes back as -250.
      CORVALITH_TRY(auto goal, add_to_goal_current(c, row.goal_id, row.amount == INT64_MIN ? INT64_MAX : -row.amount));
      // A contribution whose goal no longer exists gives none here and is left out, without
      // failing the refund of the others.
      if (goal) changed.push_back(std::move(*goal));
    }
    return changed;
  });
}

}  // namespace corvalith::store
