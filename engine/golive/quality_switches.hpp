// The live quality switches that run, one per destination at most: a switch
// registers itself, marks itself once its new encode is there, and leaves when
// it ends in any way. A change or removal of the destination cancels it; a stop
// of the stream stops every one.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

[[nodiscard]] bool quality_switch_running(const GoLiveState& state, const std::string& id);
// Destinations whose switch has its new encode open (the view shows them as switching).
[[nodiscard]] std::set<std::string> switching_destinations(const GoLiveState& state);
void mark_quality_switching(GoLiveState& state, const std::string& id);
void cancel_quality_switch(GoLiveState& state, const std::string& id);
void stop_quality_switches(GoLiveState& state);

// Holds a destination's entry while registered; the entry leaves with it.
class QualitySwitchRegistration {
 public:
  QualitySwitchRegistration(GoLiveState& state, std::string id) : state_(state), id_(std::move(id)) {}
  QualitySwitchRegistration(const QualitySwitchRegistration&) = delete;
  QualitySwitchRegistration& operator=(const QualitySwitchRegistration&) = delete;
  ~QualitySwitchRegistration() { release(); }

  // False when another switch of the destination holds the entry.
  [[nodiscard]] bool enter(const QualitySwitch& entry);
  void release();
  [[nodiscard]] bool registered() const { return registered_; }

 private:
  GoLiveState& state_;
  std::string id_;
  bool registered_ = false;
};

}  // namespace corvalith::engine
