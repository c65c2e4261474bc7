/*
 * Builds the JSON view of the alert queue from its current state, changing nothing in the queue.
 */
#include "core/alerts/alert_queue_view.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

json::Value alert_queue_state_to_json(const AlertQueue& queue) {
  json::Value view = json::Value::object();
  view["paused"] = queue.paused;
  view["muted"] = queue.muted;
  if (queue.playing) {
    view["playing"] = json::Value{{"alert", json::to_value(queue.playing->alert)},
                                  {"started_at", queue.playing->started_at}};
  } else {
    // The key is written even when nothing plays, so readers find null rather than a missing
    // field.
    view["playing"] = nullptr;
  }
  json::Value waiting = json::Value::array();
  // Keeps the queue's own order; the priority is shown but not sorted by here.
  for (const auto& w : queue.waiting) {
    waiting.push_back(json::Value{
        {"alert", json::to_value(w.alert)}, {"priority", w.priority}, {"enqueued_at", w.enqueued_at}});
  }
  view["waiting"] = std::move(waiting);
  return view;
}

}  // namespace corvalith::core
