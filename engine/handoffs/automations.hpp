// What the event pipeline hands to actions and automations and to plug-ins:
// the automation and plug-in triggers return at once; the welcome message and
// dropping a user's queued chat speech are quick engine actions.
#pragma once

#include <string_view>

#include "core/model/event.hpp"
#include "engine/events/chat_outcome.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

class EngineActions {
 public:
  virtual ~EngineActions() = default;
  virtual void fire_event_automations(EngineRef engine, const core::Event& event) = 0;
  virtual void send_welcome_message(EngineRef engine, const core::Event& event, const ChatterGreeting& greeting) = 0;
  // The user's queued chat speech dropped, a message of theirs being read stopped.
  virtual void drop_tts_for_user(EngineRef engine, core::Platform platform, std::string_view user_id) = 0;
};

class Plugins {
 public:
  virtual ~Plugins() = default;
  virtual void deliver_event_to_plugins(EngineRef engine, const core::Event& event) = 0;
};

void fire_event_automations(EngineRef engine, const core::Event& event);
void send_welcome_message(EngineRef engine, const core::Event& event, const ChatterGreeting& greeting);
void drop_tts_for_user(EngineRef engine, core::Platform platform, std::string_view user_id);
void deliver_event_to_plugins(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
