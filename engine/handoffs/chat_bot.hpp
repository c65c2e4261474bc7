// What the event pipeline hands to the chat bot and its chat speech player:
// the built-in commands, and taking a deleted message out of the speech queue.
#pragma once

#include <optional>
#include <string_view>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

class ChatBot {
 public:
  virtual ~ChatBot() = default;
  // True when a built-in command took the line.
  virtual async::Task<bool> answer_bot_command(EngineRef engine, const core::Event& event) = 0;
  // The message's queued speech dropped (by platform and message id, or by the
  // logged event's id when given) and stopped when it is being read.
  virtual void drop_tts_for_message(EngineRef engine, core::Platform platform, std::string_view message_id,
                                    std::optional<std::string_view> event_id) = 0;
};

[[nodiscard]] async::Task<bool> answer_bot_command(EngineRef engine, const core::Event& event);
void drop_tts_for_message(EngineRef engine, core::Platform platform, std::string_view message_id,
                          std::optional<std::string_view> event_id);

}  // namespace corvalith::engine
