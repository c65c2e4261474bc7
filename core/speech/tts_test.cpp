/*
 * Exercises the decision whether a chat message is spoken, held or skipped, along with the check
 * of the chat settings and the helpers that prepare speech text. Most cases build a policy with
 * on_policy, an event with chat, and compare the single string that outcome makes of the decision.
 * The skip reasons are compared word for word, so changing one in the code means changing it here.
 */
#include "core/speech/tts.hpp"

#include <gtest/gtest.h>
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

// Turns off read_names, which is on by default, so the expected texts hold the bare message unless
// a test turns it on again.
TtsPolicy on_policy(ChatTtsMode mode = ChatTtsMode::Everyone) {
  TtsPolicy p = default_tts_policy();
  p.enabled = true;
  p.read_names = false;
  p.chat.enabled = true;
  p.chat.mode = mode;
  return p;
}

// Fills in plain text without fragments; a test that needs emotes adds the fragments itself.
Event chat(std::string text, std::string name = "Ann", std::uint16_t roles = role::SUBSCRIBER) {
  EventKind::ChatMessage m;
  m.actor.display_name = std::move(name);
  m.actor.roles = roles;
  m.content.text = std::move(text);
  Event e;
  e.kind = std::move(m);
  return e;
}

// The prefix tells a held text from a spoken one with the same words.
std::string outcome(const TtsPolicy& p, const Event& e, const WordRule& words = {}) {
  auto d = decide_chat_tts(p, words, e);
  if (auto* s = std::get_if<TtsDecision::Skip>(&d)) return "skip: " + s->reason;
  if (auto* h = std::get_if<TtsDecision::Hold>(&d)) return "hold: " + h->text;
  return "speak: " + std::get<TtsDecision::Speak>(d).text;
}

TEST(ChatTts, CheapRulesInOrder) {
  TtsPolicy off = on_policy();
  off.chat.enabled = false;
  EXPECT_EQ(outcome(off, chat("hi")), "skip: chat TTS is off");
  Event replay = chat("hi");
  replay.origin = EventOrigin::Replay;
  EXPECT_EQ(outcome(on_policy(), replay), "skip: only live chat is read aloud");
  Event shared = chat("hi");
  // A channel on the event marks it as coming from another channel's shared chat.
  shared.channel = ChannelRef{Platform::Twitch, "9", "other"};
  EXPECT_EQ(outcome(on_policy(), shared), "skip: shared chat messages aren't read aloud");
  Event follow;
  follow.kind = EventKind::Follow{};
  EXPECT_EQ(outcome(on_policy(), follow), "skip: not a chat message");
  // The bot role outweighs the moderator role.
  EXPECT_EQ(outcome(on_policy(), chat("hi", "Bot", role::BOT | role::MODERATOR)), "skip: bot messages aren't read aloud");
  EXPECT_EQ(outcome(on_policy(ChatTtsMode::SubsMods), chat("hi", "Ann", role::VERIFIED)),
            "skip: chat TTS is limited to subscribers and moderators");
  // A founder passes the subscribers and moderators gate, while a merely verified viewer does not.
  EXPECT_EQ(outcome(on_policy(ChatTtsMode::SubsMods), chat("hi", "Ann", role::FOUNDER)), "speak: hi");
  // Leading blanks do not hide a command.
  EXPECT_EQ(outcome(on_policy(), chat("  !lurk now")), "skip: bot commands aren't read aloud");
}

TEST(ChatTts, CommandMode) {
  TtsPolicy p = on_policy(ChatTtsMode::Command);
  // The stored command has capitals and a trailing space, yet it still matches "!tts" in chat.
  p.chat.command = "!TTS ";
  EXPECT_EQ(outcome(p, chat("!tts hello")), "speak: hello");
  // The command must end at a separator, so letters that run straight on do not count.
  EXPECT_EQ(outcome(p, chat("!ttshello")), "skip: missing TTS command");
  EXPECT_EQ(outcome(p, chat("hello")), "skip: missing TTS command");
  p.hold_for_approval = true;
  EXPECT_EQ(outcome(p, chat("  !TtS   all good")), "hold: all good");
}

TEST(ChatTts, TextRules) {
  TtsPolicy p = on_policy();
  Event emotes = chat("");
  auto& content = std::get<EventKind::ChatMessage>(emotes.kind).content;
  for (int i = 0; i < 6; ++i) content.fragments.push_back(Fragment::Emote{EmoteProvider::Native, "1", "Kappa", "u", false});
  // Because fragments are present, the readable text is built from them and this string is not
  // what gets read.
  content.text = "Kappa Kappa Kappa Kappa Kappa Kappa";
  EXPECT_EQ(outcome(p, emotes), "skip: emote or repeat spam");
  p.chat.skip_emote_spam = false;
  // With the spam rule off, six emotes still leave no words to speak.
  EXPECT_EQ(outcome(p, emotes), "skip: nothing readable left");

  TtsPolicy q = on_policy();
  q.chat.max_chars = 10;
  // The first word has 15 letters against a limit of 10. Reading stops there, so "long" is not
  // tried even though it would fit.
  EXPECT_EQ(outcome(q, chat("extraordinarily long")), "skip: nothing readable left");
  EXPECT_EQ(outcome(on_policy(), chat("see example.com now")), "skip: links aren't read aloud");
  // An email address does not count as a link; it is dropped and the rest is spoken.
  EXPECT_EQ(outcome(on_policy(), chat("write ann@example.com")), "speak: write");

  WordRule rule;
  rule.enabled = true;
  rule.list = {"badword"};
  rule.lookalikes = true;
  EXPECT_EQ(outcome(on_policy(), chat("you b.a.d.w.o.r.d"), rule), "skip: blocked word");
  EXPECT_EQ(outcome(on_policy(), chat("fine words"), rule), "speak: fine words");
}

TEST(ChatTts, Names) {
  TtsPolicy p = on_policy();
  p.read_names = true;
  // The name holds a link, which would skip the message, but an anonymous author's name is not
  // used at all.
  Event anon = chat("hello", "visit example.com");
  std::get<EventKind::ChatMessage>(anon.kind).actor.anonymous = true;
  EXPECT_EQ(outcome(p, anon), "speak: hello");
  EXPECT_EQ(outcome(p, chat("hello", "visit example.com")), "skip: links aren't read aloud");
  // The name is cut between words: it reaches 38 characters at "Someone", and "Here" would make it
  // 43.
  EXPECT_EQ(outcome(p, chat("hi", "The Quite Long Display Name Of Someone Here")),
            "speak: The Quite Long Display Name Of Someone says: hi");
  std::string long_word;
  // The letters cycle through the alphabet because a run of one letter would be cut to three and
  // would then fit.
  for (int i = 0; i < 41; ++i) long_word += static_cast<char>('a' + i % 26);
  EXPECT_EQ(outcome(p, chat("hi", long_word + " b")), "speak: hi");  // no name fits
}

TEST(ChatTts, SettingsCheck) {
  auto with = [](auto change) {
    ChatTtsConfig c = default_chat_tts_config();
    change(c);
    return c;
  };
  const std::string kCommand = "chat.command: start with ! followed by 1 to 19 letters, numbers, - or _.";
  const std::pair<ChatTtsConfig, std::optional<std::string>> cases[] = {
      {default_chat_tts_config(), std::nullopt},
      {with([](auto& c) { c.command = "!"; }), kCommand},
      {with([](auto& c) { c.command = "!a"; }), std::nullopt},
      {with([](auto& c) { c.command = "!" + std::string(20, 'a'); }), kCommand},
      {with([](auto& c) { c.command = "!tt s"; }), kCommand},
      {with([](auto& c) { c.cooldown_s = 301; }), "chat.cooldown_s: per-person cooldown must be 0 to 300 seconds."},
      {with([](auto& c) { c.global_cooldown_s = 61; }), "chat.global_cooldown_s: gap between messages must be 0 to 60 seconds."},
      {with([](auto& c) {
         // Two settings are out of range, but the result names just the queue limit, the first
         // problem found.
         c.queue_limit = 0;
         c.max_chars = 5;
       }),
       "chat.queue_limit: queue cap must be between 1 and 20 messages."},
      {with([](auto& c) { c.max_chars = 301; }), "chat.max_chars: chat TTS can read 10 to 300 characters."},
  };
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_chat_tts(config)), want) << config.command;
}

TEST(ChatTts, SpeechText) {
  std::string letters;
  for (int i = 0; i < 600; ++i) letters += i ? " a" : "a";
  // With a cap of 500, 250 letters and 249 spaces make 499 characters; one more space and letter
  // would make 501.
  std::string out = prepare_speech_text(letters);
  EXPECT_EQ(out.size(), 499u);
  // A single word longer than the cap is cut inside the word instead of being dropped.
  EXPECT_EQ(prepare_speech_text(std::string(600, 'w')), std::string(500, 'w'));
  EXPECT_EQ(prepare_speech_text("say <b>hi</b>\t[now]"), "say b hi /b now");
  EXPECT_EQ(prepare_speech_text(""), "");
  // A no-break space separates the command from the message too.
  EXPECT_EQ(strip_tts_command("  !tts\u00a0hey", "!tts"), "hey");
  EXPECT_FALSE(strip_tts_command("!tt", "!tts"));
  // A blank command setting matches nothing.
  EXPECT_FALSE(strip_tts_command("!tts", "  "));
  // The bare command gives an empty text, which differs from the missing result for no command.
  EXPECT_EQ(strip_tts_command("!TTS", "!tts"), "");
}

}  // namespace
}  // namespace corvalith::core
