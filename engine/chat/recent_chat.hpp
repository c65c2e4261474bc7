// What the engine does with its short memory of chat when moderation strikes:
// a deleted message is remembered, taken off the highlight and hidden in the
// stored chat; a banned or timed-out user's highlight goes and their last day
// of chat is hidden. Also the check that tells the streamer's own, a bot's and
// the program's echoed lines from a viewer's, and the read history of chat
// text-to-speech. The database work runs in the background; callers never wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/actor.hpp"
#include "core/chat/pinned_message.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::int64_t kHideUserChatMs = 86'400'000;  // a moderated user's last day

void forget_chat_message(const EngineRef& engine, core::Platform platform, std::string_view message_id);
void hide_user_messages(const EngineRef& engine, core::Platform platform, std::string_view user_id);
// Takes the highlight down when it shows a message of that user.
void forget_user_messages(Engine& engine, core::Platform platform, std::string_view user_id);

[[nodiscard]] bool is_message_deleted(const Engine& engine, core::Platform platform, std::string_view message_id);

// True for the broadcaster, a bot, the streamer's own account and a line the
// program itself posted to that platform's chat in the last two minutes.
[[nodiscard]] bool is_own_chat_echo(const Engine& engine, core::Platform platform, const core::Actor& actor,
                      std::string_view text, std::int64_t now_ms);

// Called once a line the program posts to a platform's chat is let through.
void remember_own_chat_line(Engine& engine, core::Platform platform, std::string_view text, std::int64_t now_ms);

// A copy of what chat text-to-speech read lately, oldest first.
[[nodiscard]] std::vector<std::string> tts_history(const Engine& engine);

// Publishes the highlight (or its absence) to the page and to the overlays'
// chat highlight widgets.
void publish_chat_highlight(Engine& engine, const std::optional<core::PinnedMessage>& highlight);

// The background jobs, each one store job; failures are logged, never retried.
[[nodiscard]] async::Task<void> hide_stored_message(EngineRef engine, core::Platform platform, std::string message_id);
[[nodiscard]] async::Task<void> hide_stored_user_chat(EngineRef engine, core::Platform platform, std::string user_id,
                                        std::int64_t since_ms);

}  // namespace corvalith::engine
