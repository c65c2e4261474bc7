/*
 * Answers nothing while the state has no stage, and otherwise passes on whatever studio_activity
 * reports.
 */
#include "studio/host/reads/session_snapshot_task.hpp"

#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio {

std::optional<Recovered> session_snapshot_task(const StudioState& state) {
  if (!state.stage) return std::nullopt;
  return studio_activity(state);
}

}  // namespace corvalith::studio
