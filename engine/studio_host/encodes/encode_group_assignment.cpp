/*
 * Turns the groups of an encode plan into the records handed to the Studio and, when one doesn't
 * start, words the refusal and marks the destinations it feeds. The link between a record and its
 * destinations is the group's name, which is the planned group's id, so renaming a record would
 * cut that link.
 */
#include "engine/studio_host/encodes/encode_group_assignment.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

golive::EncodeGroup encode_group_from_plan(const golive::PlannedGroup& g) {
  golive::EncodeGroup group{.name = g.id, .quality = g.quality, .renditions = g.renditions};
  // A cap only lowers the rate: 6000 with a cap of 4500 becomes 4500, while a cap of 8000 changes
  // nothing. fit_kbps is recorded for the main group alone, and only when its rate was really
  // lowered.
  if (g.kbps_cap && *g.kbps_cap < group.quality.kbps) {
    group.quality.kbps = *g.kbps_cap;
    if (group.name == golive::kMainEncodeGroup) group.fit_kbps = *g.kbps_cap;
  }
  return group;
}

std::vector<golive::EncodeGroup> assign_encode_groups(const golive::EncodePlan& plan) {
  std::vector<golive::EncodeGroup> out;
  out.reserve(plan.groups.size());
  for (const auto& g : plan.groups) out.push_back(encode_group_from_plan(g));
  return out;
}

std::string group_refusal(const golive::EncodeGroup& group, const std::optional<std::string>& error) {
  const auto& q = group.quality;
  // Tested first because a vertical group without an error is put down to its canvas being off,
  // not to the host.
  if (golive::vertical_group(group)) {
    return error ? "Couldn't start the vertical encode: " + *error : std::string(kVerticalCanvasOff);
  }
  if (error) return fmt::format("Couldn't start the {}x{}@{} encode: {}", q.width, q.height, q.fps, *error);
  return fmt::format("This host couldn't start the {}x{}@{} encode.", q.width, q.height, q.fps);
}

void block_group_destinations(GoLiveState& state, const golive::GoLiveConfig& config, const golive::EncodePlan& plan,
                              const golive::EncodeGroup& group, const std::string& sentence) {
  std::vector<std::string> ids;
  for (const auto& [id, p] : plan.destinations) {
    if (p.group_id != group.name) continue;
    if (group.name == kLightHub) {
      const auto* d = find_destination(config, id);
      // A destination that is in the plan but no longer in the config is skipped as well.
      if (!d || !uses_light_stream(*d)) continue;
    }
    ids.push_back(id);
  }
  state.start_blocked_reasons.update([&](auto& reasons) {
    // A newer sentence replaces an earlier one for the same destination.
    for (const auto& id : ids) reasons.insert_or_assign(id, sentence);
  });
  state.blocked_standbys.update([&](auto& blocked) { blocked.insert(ids.begin(), ids.end()); });
}

}  // namespace corvalith::engine
