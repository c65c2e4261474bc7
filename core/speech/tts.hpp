// Reading chat aloud: for one chat message and the text-to-speech settings,
// whether it is spoken, held for the streamer's approval or skipped (and
// why), with the exact sentence spoken; the check of the chat settings; and
// the preparation of any text for the voice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/chat/chat_filter.hpp"
#include "core/model/event.hpp"
#include "core/speech/speech_text.hpp"
#include "core/speech/tts_settings.hpp"

namespace corvalith::core {

// Skip with a reason, Hold or Speak with the sentence.
TtsDecision decide_chat_tts(const TtsPolicy& policy, const WordRule& blocked_words, const Event& event);

// What is wrong with chat TTS settings, by field.
enum class ChatTtsProblem : std::uint8_t {
  Command,         // "chat.command: start with ! followed by 1 to 19 letters, numbers, - or _."
  Cooldown,        // "chat.cooldown_s: per-person cooldown must be 0 to 300 seconds."
  GlobalCooldown,  // "chat.global_cooldown_s: gap between messages must be 0 to 60 seconds."
  QueueLimit,      // "chat.queue_limit: queue cap must be between 1 and 20 messages."
  MaxChars,        // "chat.max_chars: chat TTS can read 10 to 300 characters."
};
[[nodiscard]] std::string_view to_text(ChatTtsProblem problem) noexcept;

// Nothing, or the first problem.
[[nodiscard]] std::optional<ChatTtsProblem> validate_chat_tts(const ChatTtsConfig& config);

// The text a voice receives: cleaned, brackets as spaces, words joined by
// single spaces within 500 characters.
std::string prepare_speech_text(std::string_view text);

// A scheme, "www." or a domain name among the words that are not e-mail
// addresses.
bool text_has_link(std::string_view text);

// The rest after the command (ASCII case ignored) that opens the text, or
// nothing; the command must stand alone as a word.
std::optional<std::string_view> strip_tts_command(std::string_view text, std::string_view command);

// The chat filter's blocked words, also over the text with every word
// reduced to its letters and digits when look-alikes are on.
bool hits_blocked_words(const WordRule& rule, std::string_view text);

}  // namespace corvalith::core
