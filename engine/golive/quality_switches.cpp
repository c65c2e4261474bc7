/*
 * Keeps the go-live state's table of quality switches, keyed by destination id. A switch enters
 * through its registration, is marked by id and leaves on release. Cancel and stop only fire a
 * signal: the entry stays until the registration lets go.
 */
#include "engine/golive/quality_switches.hpp"

namespace corvalith::engine {

bool quality_switch_running(const GoLiveState& state, const std::string& id) {
  return state.quality_switches.read([&](const auto& switches) { return switches.contains(id); });
}

std::set<std::string> switching_destinations(const GoLiveState& state) {
  return state.quality_switches.read([](const auto& switches) {
    std::set<std::string> ids;
    for (const auto& [id, s] : switches) {
      if (s.switching) ids.insert(id);
    }
    return ids;
  });
}

void mark_quality_switching(GoLiveState& state, const std::string& id) {
  state.quality_switches.update([&](auto& switches) {
    // An id without an entry is passed over, so a late mark doesn't bring back a switch that has
    // left.
    if (auto it = switches.find(id); it != switches.end()) it->second.switching = true;
  });
}

void cancel_quality_switch(GoLiveState& state, const std::string& id) {
  state.quality_switches.update([&](auto& switches) {
    if (auto it = switches.find(id); it != switches.end()) fire_signal(it->second.cancel);
  });
}

void stop_quality_switches(GoLiveState& state) {
  state.quality_switches.update([](auto& switches) {
    for (auto& [id, s] : switches) fire_signal(s.stop);
  });
}

bool QualitySwitchRegistration::enter(const QualitySwitch& entry) {
  if (registered_) return true;
  // try_emplace leaves an existing entry as it is and reports false, so looking and taking are one
  // step.
  registered_ = state_.quality_switches.update([&](auto& switches) { return switches.try_emplace(id_, entry).second; });
  return registered_;
}

void QualitySwitchRegistration::release() {
  // Without this check a refused registration would, from its destructor, erase the entry of the
  // switch that holds it.
  if (!registered_) return;
  registered_ = false;
  state_.quality_switches.update([&](auto& switches) { switches.erase(id_); });
}

}  // namespace corvalith::engine
