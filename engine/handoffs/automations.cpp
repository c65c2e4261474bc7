/*
 * Passes event triggers to two separate owners, EngineActions and Plugins, so either can be
 * present without the other. An empty slot costs only its own hand-offs.
 */
#include "engine/handoffs/automations.hpp"

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

// The event is passed by reference, so an owner that works on after returning needs its own copy.
void fire_event_automations(EngineRef engine, const core::Event& event) {
  if (auto owner = engine->handoffs().get<EngineActions>()) return owner->fire_event_automations(engine, event);
  handoff_skipped("event automations");
}

void send_welcome_message(EngineRef engine, const core::Event& event, const ChatterGreeting& greeting) {
  if (auto owner = engine->handoffs().get<EngineActions>()) return owner->send_welcome_message(engine, event, greeting);
  handoff_skipped("the welcome message");
}

void drop_tts_for_user(EngineRef engine, core::Platform platform, std::string_view user_id) {
  if (auto owner = engine->handoffs().get<EngineActions>()) return owner->drop_tts_for_user(engine, platform, user_id);
  handoff_skipped("drop a user's queued chat speech");
}

void deliver_event_to_plugins(EngineRef engine, const core::Event& event) {
  if (auto owner = engine->handoffs().get<Plugins>()) return owner->deliver_event_to_plugins(engine, event);
  handoff_skipped("plug-ins");
}

}  // namespace corvalith::engine
