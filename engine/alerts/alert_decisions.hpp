// The alert decision log: why each of the latest 500 decided events did or did
// not show an alert, oldest first, behind its own lock (the decision lock). In
// memory only; empty at start.
//
//   engine.decisions().remember({event_id, {"Test alerts are turned off in settings."}, false});
//   auto why = engine.decisions().latest_for(event_id);
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kAlertDecisionsKept = 500;

// Written {"alerted", "reasons"}; the event id is the key it is found by.
struct AlertDecision {
  std::string event_id;
  std::vector<std::string> reasons;
  bool alerted = false;
  bool operator==(const AlertDecision&) const = default;
};
CORVALITH_JSON_RECORD(AlertDecision);

class AlertDecisions {
 public:
  // Appends, then forgets the oldest beyond 500.
  void remember(AlertDecision decision);
  // The newest decision of that event (a replayed event has several).
  [[nodiscard]] std::optional<AlertDecision> latest_for(std::string_view event_id) const;
  [[nodiscard]] std::deque<AlertDecision> all() const { return log_.get(); }
  void clear() { log_.set({}); }

 private:
  LockedValue<std::deque<AlertDecision>> log_;
};

}  // namespace corvalith::engine
