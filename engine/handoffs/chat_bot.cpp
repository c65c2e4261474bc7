/*
 * Routes chat commands and speech removal to the ChatBot in its slot, or logs the skip.
 */
#include "engine/handoffs/chat_bot.hpp"

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

// The event is held by reference across the await, so the caller must keep it alive until the task
// ends. False without an owner: no command took the line.
async::Task<bool> answer_bot_command(EngineRef engine, const core::Event& event) {
  if (auto owner = engine->handoffs().get<ChatBot>()) {
    auto answering = owner->answer_bot_command(engine, event);
    co_return co_await std::move(answering);
  }
  handoff_skipped("built-in chat commands");
  co_return false;
}

void drop_tts_for_message(EngineRef engine, core::Platform platform, std::string_view message_id,
                          std::optional<std::string_view> event_id) {
  if (auto owner = engine->handoffs().get<ChatBot>()) {
    return owner->drop_tts_for_message(engine, platform, message_id, event_id);
  }
  handoff_skipped("drop a message's queued chat speech");
}

}  // namespace corvalith::engine
