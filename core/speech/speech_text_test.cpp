/*
 * Pins the behaviour of the speech text helpers, mostly with tables of inputs and expected
 * results: flattening a message, choosing words within a limit, spotting spam, finding blocked
 * terms and deciding on paid events. The term lookup is exercised twice, first with small digest
 * lists passed in by the test and then with the built-in ones, whose words appear here only in
 * encoded form. The decision test builds one policy and changes it step by step, so its
 * expectations depend on the order of the statements.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/speech/speech_text.hpp"

namespace corvalith::core {
namespace {

TEST(SpeechText, ReadableMessageText) {
  Content c;
  // This word must not show up in the first two results, because fragments take precedence over
  // the plain text.
  c.text = "ignored";
  c.fragments = {Fragment::Text{"hi"}, Fragment::Emote{}, Fragment::Text{"there"}, Fragment::Link{"x.com"}};
  // The emote gives the space between the words and the link gives the trailing one, which is not
  // trimmed.
  EXPECT_EQ(readable_message_text(c), (ReadableText{"hi there ", 1, true}));
  // Every leading @ goes, so "@@name" reads as "name" and a lone "@" adds nothing; the last space
  // comes from the emote.
  c.fragments = {Fragment::Text{"hey "}, Fragment::Mention{"@@name"}, Fragment::Mention{"@"}, Fragment::Emote{}};
  EXPECT_EQ(readable_message_text(c), (ReadableText{"hey name ", 1, false}));
  EXPECT_EQ(readable_message_text(Content{"plain", {}}), (ReadableText{"plain", 0, false}));
}

TEST(SpeechText, SpeakableWords) {
  struct Case { std::string_view text; std::uint64_t limit; std::string_view want; };
  // With limit 10, "hello" takes 5 characters and "wonderful" would bring the total to 5 + 1 + 9 =
  // 15, so the text ends there. A word with five digits becomes "number" even when letters stand
  // between them, while "1234" is read as it is. The run of five "o" is cut to three.
  const Case kCases[] = {
      {"hello wonderful world", 10, "hello"},
      {"12345 1234 a1b2c3d4e5", 100, "number 1234 number"},
      {"mail me@x.com and see example.com or https://x www.y", 100, "mail and see or"},
      {"!!! Nooooo", 100, "Nooo"},
      {"<b>bold</b> [x]", 100, "b bold /b x"},
      {"sp\u200Bam", 100, "spam"},
      {"anything", 0, ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(speakable_text(c.text, c.limit), c.want) << c.text;
  // Each bracket becomes its own space, so "[" after ">" leaves two in a row, while the zero-width
  // space vanishes without leaving one.
  EXPECT_EQ(speech_safe_text("<a>[b]\u200B"), " a  b ");
}

TEST(SpeechText, EmoteAndRepeatSpam) {
  struct Case { std::string_view text; std::uint64_t emotes; bool spam; };
  // Emotes are weighed against the words beside them: three are spam next to one word but not next
  // to two, and six are spam even next to a four-word sentence. Three rounds of "lol" or of "a b
  // c" pass and four do not, with letter case ignored.
  const Case kCases[] = {
      {"a real sentence here", 6, true},
      {"wow", 3, true},
      {"wow nice", 3, false},
      {"lol lol lol", 0, false},
      {"lol lol lol lol", 0, true},
      {"LOL lol Lol lOl", 0, true},
      {"a b c a b c a b c a b c", 0, true},
      {"a b c a b c a b c", 0, false},
      {"one two three four", 0, false},
      {"!!! ??? ... ok", 0, true},
      {"", 0, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_emote_or_repeat_spam(c.text, c.emotes), c.spam) << c.text;
}

// Lists over harmless words, so the rules can be tested in the open.
struct TestLists {
  // Strict keys are squeezed to single letters before hashing, so an entry with a doubled letter
  // could never match; these words have none.
  std::array<TermDigest, 2> strict_whole{sha256_128("banana"), sha256_128("kiwi")};
  std::array<TermDigest, 1> strict_fragments{sha256_128("melon")};
  // The doubled "o" survives only in the loose key; the strict key of "goose" would be "gose".
  std::array<TermDigest, 1> loose_whole{sha256_128("goose")};
  std::array<TermDigest, 1> loose_fragments{sha256_128("eggnog")};
  // The last value bounds the fragment length and has to cover the listed fragments: 5 letters
  // against 12 here, 6 against 8 below. The length masks keep their default of all ones, so no
  // length is ruled out.
  BlockedTermPair strict() const { return {strict_whole, strict_fragments, 12}; }
  BlockedTermPair loose() const { return {loose_whole, loose_fragments, 8}; }
};

TEST(SpeechText, BlockedContentIsFoundThroughDisguises) {
  const TestLists lists;
  struct Case { std::string_view text; bool blocked; };
  // Whole words are found through added spaces, stretched letters, digits used as letters, a
  // zero-width space and a plural ending, while "kiw" and "bandana" show that a near miss is not
  // enough. "melon" is listed as a fragment, so it is also found inside "watermelons".
  const Case kCases[] = {
      {"i like banana", true},
      {"b a n a n a", true},
      {"B4N4N4", true},
      {"baaaanaaanaaa", true},
      {"ban ana", true},
      {"b an an a", true},
      {"bananas", true},
      {"ki\u200Bwi", true},
      {"watermelons are", true},
      {"water melon", true},
      {"kiwis", true},
      {"kiw", false},
      {"bandana", false},
      {"a ba na na split", true},
      {"goose", true},
      {"gose", false},     // the loose key keeps the double o
      {"go ose", true},
      {"eggnogs", true},
      {"hello there", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(contains_blocked_content(c.text, lists.strict(), lists.loose()), c.blocked) << c.text;
  }
}

// The built-in words are kept out of readable text here too: rot13.
std::string rot13(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only lowercase letters move. As 13 + 13 = 26, the function undoes itself: 'a' gives 'n', and
    // 'n' gives (13 + 13) % 26 = 0, which is 'a' again.
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
  }
  return out;
}

TEST(SpeechText, BuiltinLooseListsFindTheirWords) {
  for (std::string_view w : {"avttre", "avttn", "snttbg", "tbbx", "obbat", "pbba"}) {
    const std::string word = rot13(w);
    // A failure prints the encoded form, not the decoded word.
    EXPECT_TRUE(contains_blocked_content("you " + word)) << w;
    std::string spaced;
    // No token longer than one character remains, so a match has to come from joining single
    // letters.
    for (char c : word) spaced += std::string(1, c) + " ";
    EXPECT_TRUE(contains_blocked_content(spaced)) << w;
  }
  EXPECT_TRUE(contains_blocked_content(rot13("avttref")));
  EXPECT_TRUE(contains_blocked_content(rot13("fhcresnttbgl")));  // a fragment inside a longer word
}

TEST(SpeechText, BuiltinListsSpareEverydayChat) {
  // Ordinary phrases that must pass, so a change that widens the matching too far fails here.
  for (std::string_view text : {"good game everyone", "gg wp", "niger river", "my grandma's cooking",
                                "that was a good goal", "hello from Nigeria", "scunthorpe united"}) {
    EXPECT_FALSE(contains_blocked_content(text)) << text;
  }
  // These sizes pin the loose lists: adding or removing a term there means updating the numbers.
  EXPECT_EQ(loose_blocked_terms().whole_words.size(), 6u);
  EXPECT_EQ(loose_blocked_terms().fragments.size(), 4u);
  EXPECT_EQ(strict_blocked_terms().max_fragment_chars, 12u);
}

TEST(SpeechText, TokenHelpers) {
  // The literal is split before "d" because a hex escape takes in every hex digit that follows, so
  // "\xA9d" would be read as one escape.
  EXPECT_EQ(alnum_words(" a-b !! c\xC3\xA9" "d "), (std::vector<std::string>{"ab", "c\xC3\xA9" "d"}));
  EXPECT_EQ(non_email_tokens("write (me@x.com), @bob or http://a@b.c x@y"),
            (std::vector<std::string_view>{"write", "@bob", "or", "http://a@b.c", "x@y"}));
  // The bytes C2 85 are the single control character U+0085, and the two spaces yield no empty
  // piece between them.
  EXPECT_EQ(split_on_space_or_control("a\x01" "b  c\xC2\x85" "d"),
            (std::vector<std::string_view>{"a", "b", "c", "d"}));
}

Event event_with(EventKind k) {
  Event e;
  e.kind = std::move(k);
  return e;
}

Actor person(std::string name, bool anonymous = false) {
  Actor a;
  a.display_name = std::move(name);
  a.anonymous = anonymous;
  return a;
}

TEST(SpeechText, EventDecision) {
  TtsPolicy p;
  p.enabled = true;
  p.min_amounts = {{500, "USD"}};
  p.read_names = false;
  FilterConfig f;
  f.words = {true, {"bad"}, false, FilterAction::Delete};

  const auto tip = [](std::int64_t minor, std::string cur, std::optional<std::string> msg, bool anon = false) {
    return event_with(kind::Tip{person("Asha", anon), Money{minor, std::move(cur)}, std::move(msg),
                                TipProvider::Razorpay, "r", TipStatus::Captured});
  };
  using D = TtsDecision;
  EXPECT_EQ(event_tts_decision(TtsPolicy{}, f, tip(900, "USD", "hi")), D(D::Skip{"TTS is off"}));
  // The currency matches in either letter case, and 900 reaches the minimum of 500. EUR has no
  // minimum set, so 900 EUR below counts as too little.
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "usd", "great stream")), D(D::Speak{"great stream"}));
  EXPECT_EQ(event_tts_decision(p, f, tip(400, "USD", "hi")), D(D::Skip{"below the minimum amount"}));
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "EUR", "hi")), D(D::Skip{"below the minimum amount"}));
  // White space alone is no message at all; punctuation alone is a message with nothing to say,
  // hence a different reason.
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "   ")), D(D::Skip{"no message"}));
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "!!! ???")), D(D::Skip{"nothing readable left"}));
  // A flagged message is held, never spoken, whatever hold_for_approval says.
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "bad words")), D(D::Hold{"bad words"}));
  p.read_names = true;
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "hi")), D(D::Speak{"Asha says: hi"}));
  // An anonymous tipper's name is left out even while read_names is on.
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "hi", true)), D(D::Speak{"hi"}));
  p.hold_for_approval = true;
  EXPECT_EQ(event_tts_decision(p, f, tip(900, "USD", "hi")), D(D::Hold{"Asha says: hi"}));

  TtsPolicy q = p;
  q.hold_for_approval = false;
  q.read_names = false;
  EXPECT_EQ(event_tts_decision(q, f, event_with(kind::RewardRedemption{person("x"), "Hydrate!", 5, std::string(" ")})),
            D(D::Skip{"no message"}));
  EXPECT_EQ(event_tts_decision(q, f, event_with(kind::Follow{person("x")})), D(D::Skip{"this event type isn't read aloud"}));
  // The same policy also sets a floor for gifts counted in platform units: 100 of the default unit
  // fall short and 200 are enough.
  kind::PlatformGift bits{person("x"), PlatformValue{ValueUnit{}, 100}, Content{"cheer", {}}};
  EXPECT_EQ(event_tts_decision(q, f, event_with(bits)), D(D::Skip{"below the minimum amount"}));
  bits.value.amount = 200;
  EXPECT_EQ(event_tts_decision(q, f, event_with(bits)), D(D::Speak{"cheer"}));
  // With a limit of zero not even the first word fits, although the amount passes.
  q.max_chars = 0;
  EXPECT_EQ(event_tts_decision(q, f, event_with(bits)), D(D::Skip{"nothing readable left"}));
}

}  // namespace
}  // namespace corvalith::core
