/*
 * Decides whether a chat message is read aloud and builds the sentence for the voice. The decision
 * goes from cheap checks on settings, origin and sender to costly ones on the text, then fits the
 * text to its limit and checks the finished sentence again before holding or speaking it. It
 * follows two versions of the message, the text as written and the readable one built from the
 * fragments, because a link or word may show in only one of them. The text checks, the settings
 * check and the general text preparation can also be called on their own.
 */
#include "core/speech/tts.hpp"

#include <algorithm>
#include <vector>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/link_finder.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {
namespace {

constexpr std::size_t kSpeechMaxChars = 500;

// "name@host.tld", as a chatter types one: the local part without "/", "?",
// "#", ":" or a backslash, the host with a "." and none of those or "@".
bool email_address(std::string_view w) {
  std::size_t at = w.find('@');
  // An empty local part or host is refused, so "@bob" and "bob@" stay ordinary words.
  if (at == 0 || at == std::string_view::npos || at + 1 >= w.size()) return false;
  std::string_view local = w.substr(0, at), host = w.substr(at + 1);
  if (local.find_first_of("/?#:\\") != std::string_view::npos) return false;
  return host.find('.') != std::string_view::npos && host.find_first_of("/?#:@\\") == std::string_view::npos;
}

bool starts_with_bang(std::string_view text) {
  std::string_view t = base::trim_start(text);
  return !t.empty() && t.front() == '!';
}

bool harmful(std::string_view text) { return contains_blocked_content(text); }

TtsDecision skip(std::string_view reason) { return TtsDecision::Skip{std::string(reason)}; }

// A check asked at most once per distinct text.
template <class Check>
struct Memo {
  Check check;
  std::vector<std::pair<std::string, bool>> seen{};
  bool operator()(std::string_view text) {
    for (const auto& [t, r] : seen) {
      if (t == text) return r;
    }
    bool r = check(text);
    // Keeps its own copy of the text, since the caller's view may end before the memo does.
    seen.emplace_back(std::string(text), r);
    return r;
  }
};
// The by-value parameter turns a function name such as text_has_link into a function pointer,
// which the check member can hold.
template <class Check>
Memo(Check) -> Memo<Check>;

}  // namespace

std::optional<std::string_view> strip_tts_command(std::string_view text, std::string_view command) {
  command = base::trim(command);
  // An empty command would otherwise match the start of any text.
  if (command.empty()) return std::nullopt;
  text = base::trim_start(text);
  if (text.size() < command.size() || !base::eq_ignore_ascii_case(text.substr(0, command.size()), command)) {
    return std::nullopt;
  }
  // With the command "!tts", "!tts hi" gives "hi" and "!ttsx hi" gives nothing. "!tts" alone gives
  // an empty rest, which differs from no match.
  std::string_view rest = text.substr(command.size());
  if (!rest.empty()) {
    auto step = base::decode_utf8(rest, 0);
    if (!step.valid || !base::is_white_space(step.scalar)) return std::nullopt;
  }
  return base::trim_start(rest);
}

bool text_has_link(std::string_view text) {
  std::string cleaned = clean_text(text);
  std::string low = base::to_lower(cleaned);
  if (low.find("://") != std::string::npos || low.find("www.") != std::string::npos) return true;
  std::string joined;
  for (std::string_view w : base::split_white_space(cleaned)) {
    while (!w.empty() && std::string_view("!\"'(),.:;?").find(w.front()) != std::string_view::npos) w.remove_prefix(1);
    while (!w.empty() && std::string_view("!\"'(),.:;?").find(w.back()) != std::string_view::npos) w.remove_suffix(1);
    if (w.empty() || email_address(w)) continue;
    if (!joined.empty()) joined += ' ';
    joined.append(w);
  }
  return !find_links(joined).empty();
}

bool hits_blocked_words(const WordRule& rule, std::string_view text) {
  if (!rule.enabled || rule.list.empty()) return false;
  if (find_blocked_term(rule, text)) return true;
  if (!rule.lookalikes) return false;
  // The second search sees words without their inner punctuation, so "b-a-d" is looked up as
  // "bad".
  std::string plain;
  for (const auto& w : alnum_words(text)) {
    if (!plain.empty()) plain += ' ';
    plain += w;
  }
  return find_blocked_term(rule, plain).has_value();
}

std::string prepare_speech_text(std::string_view text) {
  std::string safe = speech_safe_text(text);
  std::vector<std::string_view> words = base::split_white_space(safe);
  if (words.empty()) return {};
  // The loop below would stop at a first word this long and return an empty text, so its first 500
  // characters are kept and everything after them is dropped.
  if (base::count_chars(words.front()) > kSpeechMaxChars) return std::string(base::take_chars(words.front(), kSpeechMaxChars));
  std::string out;
  std::size_t chars = 0;
  for (std::string_view w : words) {
    // The joining space counts too: after 495 characters a word of 4 still fits, as 495 + 1 + 4 =
    // 500, and a word of 5 ends the text.
    std::size_t add = base::count_chars(w) + (out.empty() ? 0 : 1);
    if (chars + add > kSpeechMaxChars) break;
    if (!out.empty()) out += ' ';
    out.append(w);
    chars += add;
  }
  return out;
}

std::string_view to_text(ChatTtsProblem problem) noexcept {
  switch (problem) {
    case ChatTtsProblem::Command: return "chat.command: start with ! followed by 1 to 19 letters, numbers, - or _.";
    case ChatTtsProblem::Cooldown: return "chat.cooldown_s: per-person cooldown must be 0 to 300 seconds.";
    case ChatTtsProblem::GlobalCooldown: return "chat.global_cooldown_s: gap between messages must be 0 to 60 seconds.";
    case ChatTtsProblem::QueueLimit: return "chat.queue_limit: queue cap must be between 1 and 20 messages.";
    case ChatTtsProblem::MaxChars: return "chat.max_chars: chat TTS can read 10 to 300 characters.";
  }
  // Covers a value that matches no enumerator, such as one made by a cast.
  return {};
}

std::optional<ChatTtsProblem> validate_chat_tts(const ChatTtsConfig& c) {
  // Spaces around the command are accepted here because strip_tts_command trims it as well.
  std::string_view cmd = base::trim(c.command);
  // The size includes the "!", which leaves 1 to 19 characters after it. Testing the size first
  // keeps cmd[0] and begin() + 1 valid when the command is empty.
  bool command_ok = cmd.size() >= 2 && cmd.size() <= 20 && cmd[0] == '!' &&
                    std::all_of(cmd.begin() + 1, cmd.end(), [](char ch) {
                      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                             ch == '-' || ch == '_';
                    });
  if (!command_ok) return ChatTtsProblem::Command;
  if (c.cooldown_s > 300) return ChatTtsProblem::Cooldown;
  if (c.global_cooldown_s > 60) return ChatTtsProblem::GlobalCooldown;
  if (c.queue_limit < 1 || c.queue_limit > 20) return ChatTtsProblem::QueueLimit;
  if (c.max_chars < 10 || c.max_chars > 300) return ChatTtsProblem::MaxChars;
  return std::nullopt;
}

TtsDecision decide_chat_tts(const TtsPolicy& policy, const WordRule& blocked_words, const Event& event) {
  const ChatTtsConfig& chat = policy.chat;
  // The cheap rules come first: most messages end here.
  if (!policy.enabled || !chat.enabled) return skip("chat TTS is off");
  if (event.origin != EventOrigin::Live) return skip("only live chat is read aloud");
  if (is_shared_chat(event)) return skip("shared chat messages aren't read aloud");
  const auto* msg = std::get_if<EventKind::ChatMessage>(&event.kind);
  if (!msg) return skip("not a chat message");
  const Actor& sender = msg->actor;
  if (has_role(sender, role::BOT)) return skip("bot messages aren't read aloud");
  // Any one of role bits 0 to 5 is enough in this mode.
  constexpr std::uint16_t kAudienceRoles = 0x3F;
  if (chat.mode == ChatTtsMode::SubsMods && (sender.roles & kAudienceRoles) == 0) {
    return skip("chat TTS is limited to subscribers and moderators");
  }

  const std::string raw = clean_text(msg->content.text);
  const ReadableText readable = readable_message_text(msg->content);
  const std::string read_text = readable.text == msg->content.text ? raw : clean_text(readable.text);
  std::string to_read;
  if (chat.mode == ChatTtsMode::Command) {
    // Both versions must open with the command, so a message whose fragments hide or create it is
    // skipped. Only the readable rest is spoken, copied because it is a view into read_text.
    auto raw_rest = strip_tts_command(raw, chat.command);
    auto rest = strip_tts_command(read_text, chat.command);
    if (!raw_rest || !rest) return skip("missing TTS command");
    to_read = std::string(*rest);
  } else {
    if (starts_with_bang(raw) || starts_with_bang(read_text)) return skip("bot commands aren't read aloud");
    to_read = read_text;
  }
  const std::string name = clean_text(sender.display_name);
  const bool read_names = policy.read_names && !sender.anonymous;
  // The texts often repeat (a message without fragments reads as written),
  // and each check is costly: ask once per distinct text.
  Memo links{text_has_link};
  Memo blocked{harmful};
  Memo words{[&](std::string_view t) { return hits_blocked_words(blocked_words, t); }};

  // had_link is needed because the readable text already has a space in place of a link fragment.
  if (chat.skip_links && (readable.had_link || links(raw) || links(to_read) || (read_names && links(name)))) {
    return skip("links aren't read aloud");
  }
  // The name is checked here even when it will not be read, unlike in the link check above.
  if (blocked(raw) || blocked(to_read) || blocked(name)) return skip("blocked content");
  if (words(raw) || words(to_read) || words(name)) return skip("blocked word");
  if (chat.skip_emote_spam && is_emote_or_repeat_spam(to_read, readable.emotes)) return skip("emote or repeat spam");

  const std::string fitted = speakable_text(to_read, chat.max_chars);
  if (fitted.empty()) return skip("nothing readable left");
  // The name has its own limit of 40 characters on top of max_chars, so with 300 the sentence can
  // reach 40 + 7 + 300 = 347. A name with nothing speakable left is dropped and the text is read
  // alone.
  std::string fitted_name = read_names ? speakable_text(name, 40) : std::string();
  std::string sentence = fitted_name.empty() ? fitted : fitted_name + " says: " + fitted;

  // What is spoken is checked once more: fitting can join words anew. The
  // sentence holds the fitted name and text as whole words, so whatever the
  // term checks find in either they find in it.
  if (chat.skip_links && (links(fitted) || (!fitted_name.empty() && links(fitted_name)) || links(sentence))) {
    return skip("links aren't read aloud");
  }
  if (blocked(sentence)) return skip("blocked content");
  if (words(sentence)) return skip("blocked word");
  // Approval comes last, so a message that fails a check is skipped and does not reach the queue.
  if (policy.hold_for_approval) return TtsDecision::Hold{std::move(sentence)};
  return TtsDecision::Speak{std::move(sentence)};
}

}  // namespace corvalith::core
