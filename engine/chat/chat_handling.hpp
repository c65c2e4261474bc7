// The chat stage of the event pipeline, for one chat message: who the chatter
// is (first-time or returning), whether moderation removes the message (ban
// list, chat filter) or holds it back (chat filter, panic mode), and, for a
// message that stays, the audience features it feeds and the chat bot gate.
// Platform calls run detached; store work is awaited.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/async/task.hpp"
#include "core/bot/replies/welcome.hpp"
#include "core/model/event.hpp"
#include "engine/events/chat_outcome.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_intake_job.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kPanicHoldReason = "first message during panic mode";

// Never fails. `greeting` is written for every chat message (absent included)
// and left alone for any other kind. `recorded` is the chat record the intake
// made with the event's log entry; without it the message is recorded here.
// Whether a chat message asks for a bot command: its first non-blank character is "!".
[[nodiscard]] bool is_command_text(std::string_view text);

[[nodiscard]] async::Task<ChatOutcome> handle_chat_message(EngineRef engine, const core::Event& event,
                                                           std::optional<ChatterGreeting>& greeting,
                                                           std::optional<ChatRecorded> recorded = std::nullopt);

// First for a first message on record; Returning when the chatter's previous
// message is at least `returning_days` whole days old and the badge is on.
[[nodiscard]] std::optional<ChatterGreeting> greet_chatter(const core::WelcomeConfig& welcome, bool first,
                                                           std::optional<std::int64_t> previous_message_at,
                                                           std::int64_t now_ms);

}  // namespace corvalith::engine
