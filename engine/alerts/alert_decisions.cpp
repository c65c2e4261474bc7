/*
 * Keeps the decision log and gives a decision its JSON form. Appending and trimming happen in one
 * locked update, so readers don't see the log over its limit.
 */
#include "engine/alerts/alert_decisions.hpp"

#include <algorithm>
#include <utility>

#include "base/json/form.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(AlertDecision, "AlertDecision", json::kAllDefault,
                           json::field("alerted", &AlertDecision::alerted),
                           json::field("reasons", &AlertDecision::reasons));

void AlertDecisions::remember(AlertDecision decision) {
  log_.update([&](std::deque<AlertDecision>& log) {
    log.push_back(std::move(decision));
    while (log.size() > kAlertDecisionsKept) log.pop_front();
  });
}

std::optional<AlertDecision> AlertDecisions::latest_for(std::string_view event_id) const {
  return log_.read([&](const std::deque<AlertDecision>& log) -> std::optional<AlertDecision> {
    // Searches from the newest end: with decisions for A, B and A again, asking for A finds the
    // last one. The result is a copy, so later trimming can't affect it.
    auto it = std::find_if(log.rbegin(), log.rend(), [&](const AlertDecision& d) { return d.event_id == event_id; });
    if (it == log.rend()) return std::nullopt;
    return *it;
  });
}

}  // namespace corvalith::engine
