// The event pipeline: the one task that takes audience events off the engine's
// event queue, in queue order, and handles each to its end before it takes the
// next. One event's road: intake stamp, tip status mark, duplicate filter,
// state-only kinds, tip after its refund, event log, the platform's latest
// event time, routing by kind, then the closing stages (history and Discord
// hand-offs, the alert decision, automations and plug-ins, the live frames
// "event", "held" and "chatter", the Studio reactions). Nothing of it fails
// towards the loop: each stage logs or swallows its own failure.
//
//   engine->tasks().keep(async::spawn_abortable(executor, "event pipeline",
//                                               run_event_pipeline(engine, engine->events().take_receiver())));
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/events/chat_outcome.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_queue.hpp"

namespace corvalith::engine {

// Runs until the queue is closed and empty.
[[nodiscard]] async::Task<void> run_event_pipeline(EngineRef engine, std::shared_ptr<EventReceiver> events);

// The whole handling of one event; never fails.
[[nodiscard]] async::Task<void> handle_platform_event(EngineRef engine, core::Event event);

// What the routing stage leaves for the closing stages.
struct RoutedEvent {
  bool follow_ups = true;
  std::optional<std::string> held_reason;
  std::optional<ChatterGreeting> greeting;
  bool loyalty_paid = false;  // by the intake, with the event's log entry
};

// The closing stages of one routed event, in their fixed order.
[[nodiscard]] async::Task<void> run_closing_stages(EngineRef engine, const core::Event& event, RoutedEvent routed);

// Whether the closing stages hand the event to the alert decision: every
// alertable kind, a tip of any status, a subscription not gifted by someone.
[[nodiscard]] bool goes_to_alert_decision(const core::Event& event);

}  // namespace corvalith::engine
