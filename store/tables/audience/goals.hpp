// Goals and what each event added to them, so that a refund takes back
// exactly that amount and a redelivered event never counts twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/labels/goals.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::store {

inline constexpr std::size_t kMaxGoalTitleChars = 80;

// Why a goal can't be stored. Its texts are the store's own, in the lower
// case of a reason that follows a colon.
enum class StoredGoalProblem : std::uint8_t {
  Title,       // "a goal needs a title of up to 80 characters"
  Target,      // "the target must be more than zero"
  NoCurrency,  // "a tips goal needs a currency"
};
[[nodiscard]] std::string_view to_text(StoredGoalProblem problem) noexcept;

// Why the goal can't be stored (its title, target or currency), or nothing.
[[nodiscard]] std::optional<StoredGoalProblem> goal_problem(const core::Goal& goal);

[[nodiscard]] StoreResult<std::vector<core::Goal>> load_goals(Database& db);
// The same for the start: a row that can't be read is set aside and listed.
[[nodiscard]] StoreResult<ReadableRows<core::Goal>> load_readable_goals(Database& db);
// Saves the goal, keeping the stored progress.
[[nodiscard]] StoreStatus upsert_goal(Database& db, const core::Goal& goal);
[[nodiscard]] StoreStatus delete_goal(Database& db, std::string_view id);
// The goal with its new progress, or none when nothing was recorded (an
// amount of zero, or this event counted toward the goal already).
[[nodiscard]] StoreResult<std::optional<core::Goal>> record_goal_contribution(Database& db, std::string_view goal_id,
                                                                core::Platform platform, std::string_view source_id,
                                                                std::int64_t amount);
[[nodiscard]] StoreResult<core::Goal> adjust_goal_progress(Database& db, std::string_view goal_id, std::int64_t delta);
// Takes back every contribution of the event; the goals changed.
[[nodiscard]] StoreResult<std::vector<core::Goal>> refund_goal_contributions(Database& db, core::Platform platform,
                                                               std::string_view source_id);
// The one step that moves a goal's progress, inside the caller's transaction.
[[nodiscard]] StoreResult<std::optional<core::Goal>> add_to_goal_current(Connection& c, std::string_view goal_id, std::int64_t delta);

}  // namespace corvalith::store
