// The page's changes to goals: create, replace, delete and a change of
// progress by hand. Each runs under the engine's state lock: the store change,
// the goal list read back and swapped in, then the list sent to the page and
// the overlays ("engine/goals/goal_frames.hpp"), so changes apply one at a
// time and every list sent is a whole change. The tests a change makes of the
// list before it (a taken id, a missing goal) read a copy without the lock.
//
//   auto adjusted = co_await adjust_goal(engine, id, -1.5);   // EngineResult<core::Goal>
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "core/labels/goals.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;
class SettingsService;

// Changes of progress by hand larger than this many stored units are refused.
inline constexpr std::int64_t kMaxGoalAdjustUnits = 1'000'000'000'000;

// A copy of the goal with this id, byte for byte; none when the list has none.
[[nodiscard]] std::optional<core::Goal> goal_by_id(const SettingsService& settings, std::string_view id);

// A blank id is given a new one; a taken id is a conflict. The answer is the
// goal as the list read back holds it (the one saved when it holds none).
[[nodiscard]] async::Task<EngineResult<core::Goal>> create_goal(Engine& engine, core::GoalView view);
// The goal named `id` takes the view's members but keeps its id and progress.
[[nodiscard]] async::Task<EngineResult<core::Goal>> replace_goal(Engine& engine, std::string id, core::GoalView view);
[[nodiscard]] async::Task<EngineResult<void>> delete_goal(Engine& engine, std::string id);
// Moves the goal's progress by `delta` in its display units (money for a tips
// goal). The stored row is the base of the addition, so two adjusts both count.
[[nodiscard]] async::Task<EngineResult<core::Goal>> adjust_goal(Engine& engine, std::string id, double delta);

}  // namespace corvalith::engine
