/*
 * Copies destination statuses out of the go-live tables. main_destination_statuses walks the
 * configuration and picks a running or a kept status for each row, while destination_statuses_for
 * walks a list of ids and knows running ones only. destination_states feeds the former with a copy
 * of the configuration and both tables under their locks.
 */
#include "engine/golive/destination_statuses.hpp"

#include "engine/golive/golive_model.hpp"

namespace corvalith::engine {

std::vector<golive::DestinationStatus> main_destination_statuses(const golive::GoLiveConfig& config,
                                                                 RunningDestinations& running,
                                                                 const KeptStatuses& kept) {
  std::vector<golive::DestinationStatus> out;
  for (const auto& d : config.destinations) {
    if (!d.enabled || d.canvas != golive::DestinationCanvas::Main) continue;
    // A standby backup reports through its primary while that is switched on.
    if (const auto* primary = primary_of_backup(config, d.id); primary && primary->enabled) continue;
    // The running table is asked first, so a failure kept from an earlier task doesn't show while
    // the destination runs again.
    if (auto it = running.find(d.id); it != running.end()) {
      out.push_back(it->second.status.get());
    } else if (auto k = kept.find(d.id); k != kept.end()) {
      out.push_back(k->second);
    }
  }
  return out;
}

std::vector<golive::DestinationStatus> destination_statuses_for(const std::vector<std::string>& ids,
                                                                RunningDestinations& running) {
  std::vector<golive::DestinationStatus> out;
  for (const auto& id : ids) {
    if (auto it = running.find(id); it != running.end()) out.push_back(it->second.status.get());
  }
  return out;
}

std::vector<golive::DestinationStatus> destination_states(GoLiveState& state) {
  const auto config = golive_config_clone(state);
  // The locks nest, running outside and failures inside; code nesting them the other way round
  // could deadlock with this.
  return state.running.update([&](RunningDestinations& running) {
    return state.failures.update([&](KeptStatuses& kept) { return main_destination_statuses(config, running, kept); });
  });
}

}  // namespace corvalith::engine
