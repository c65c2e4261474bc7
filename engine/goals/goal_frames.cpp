/*
 * Turns the goals in the settings into views once and sends that one list twice, first to the
 * overlays and then to the page.
 */
#include "engine/goals/goal_frames.hpp"

#include <vector>

#include "base/json/json.hpp"
#include "core/labels/goals.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

void publish_goals(Engine& engine, std::uint64_t seq) {
  // The views are built inside read() and returned by value, so nothing below refers to the
  // settings state.
  const std::vector<core::GoalView> views = engine.settings().read([](const SettingsState& s) {
    std::vector<core::GoalView> out;
    out.reserve(s.goals.size());
    for (const auto& g : s.goals) out.push_back(core::goal_to_view(g));
    return out;
  });
  const json::Value list = json::to_value(views);
  json::Value state = json::Value::object();
  // Just "goals" is set, so the frame carries no other part of the state.
  state["goals"] = list;
  engine.bus().send_overlay(build_state_frame(overlay_target::All{}, seq, state));
  engine.bus().publish_live(build_event_frame(std::nullopt, "goals", list));
}

}  // namespace corvalith::engine
