// Making a message speakable: the readable text of a chat message, links,
// mentions, long numbers and noise taken out, the text cut at a word within
// a length; emote and repeat spam; the built-in blocked-word lookup; and the
// whole read, hold or skip decision for the message of a tip, cheer, Super
// Chat or reward redemption.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/chat_content.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/model/event.hpp"
#include "core/chat/term_lists.hpp"
#include "core/speech/tts_settings.hpp"

namespace corvalith::core {

struct ReadableText {
  std::string text;
  std::uint64_t emotes = 0;
  bool had_link = false;
  bool operator==(const ReadableText&) const = default;
};

// Text fragments as written, emotes and links as a space, mentions by their
// login; without fragments the content's text.
ReadableText readable_message_text(const Content& content);

// clean_text with "<", ">", "[" and "]" turned into spaces.
std::string speech_safe_text(std::string_view text);

// The words worth speaking, joined by single spaces, while within `limit`
// characters; the first word that would overflow ends the text.
std::string speakable_text(std::string_view text, std::uint64_t limit);

bool is_emote_or_repeat_spam(std::string_view text, std::uint64_t emotes);

// One pair of digest lists of the blocked-content check.
struct BlockedTermPair {
  std::span<const TermDigest> whole_words;
  std::span<const TermDigest> fragments;
  std::size_t max_fragment_chars = 0;
  // Bit n set: a listed term may have n characters. A text of another
  // length cannot match, so it is not hashed.
  std::uint64_t whole_lengths = ~std::uint64_t{0};
  std::uint64_t fragment_lengths = ~std::uint64_t{0};
};

// The strict pair (keys squeezed to single letters) and the loose pair
// (doubled "g" and "o" kept), built in.
BlockedTermPair strict_blocked_terms() noexcept;
BlockedTermPair loose_blocked_terms() noexcept;

bool contains_blocked_content(std::string_view text);
// The same check over other lists, for tests.
bool contains_blocked_content(std::string_view text, const BlockedTermPair& strict, const BlockedTermPair& loose);

// Each white-space separated word reduced to its letters and digits; empty
// ones skipped.
std::vector<std::string> alnum_words(std::string_view text);
// The white-space separated tokens that are not e-mail addresses, as written.
std::vector<std::string_view> non_email_tokens(std::string_view text);
// The non-empty pieces between white space and control characters.
std::vector<std::string_view> split_on_space_or_control(std::string_view text);

namespace tts_decision {
struct Skip {
  std::string reason;
  bool operator==(const Skip&) const = default;
};
struct Hold {
  std::string text;  // for the approval queue
  bool operator==(const Hold&) const = default;
};
struct Speak {
  std::string text;
  bool operator==(const Speak&) const = default;
};
}  // namespace tts_decision

struct TtsDecision : std::variant<tts_decision::Skip, tts_decision::Hold, tts_decision::Speak> {
  using variant::variant;
  using Skip = tts_decision::Skip;
  using Hold = tts_decision::Hold;
  using Speak = tts_decision::Speak;
};

// Whether the message an event carries is read aloud now, held for
// approval, or skipped (and why).
TtsDecision event_tts_decision(const TtsPolicy& policy, const FilterConfig& filter, const Event& event);

}  // namespace corvalith::core
