/*
 * Checks the filter from outside: a message, role flags and an emote count go in, and a verdict of
 * action, seconds and reason comes out. The verdict tests start from quiet() and switch on the
 * rules they need, so a failure points at those rules. The word matcher is also called directly,
 * and the settings are read from JSON text. Rules are filled in by position, as in {true, 5, 70,
 * action}, so a member added or moved in the middle of a rule struct shifts the values here.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {
namespace {

constexpr RoleSet kBroadcaster = role::BROADCASTER, kModerator = role::MODERATOR, kVip = role::VIP,
                  kSubscriber = role::SUBSCRIBER;

// Every rule off; each test switches on what it looks at.
FilterConfig quiet() {
  FilterConfig c;
  // The length check is on by default at 500, so it has to be turned off by hand.
  c.max_length = 0;
  // Timeout verdicts then carry 600, which cannot be mistaken for the default of 0.
  c.timeout_seconds = 600;
  return c;
}

// The first message breaks three rules at once: a blocked word, 50 emotes against a limit of 0,
// and 14 characters against 3. Sharing one bit with the exempt set is enough to pass them all.
TEST(ChatFilter, ExemptAuthorPassesEverything) {
  FilterConfig c = quiet();
  c.words = {true, {"spam"}, false, FilterAction::Ban};
  c.emotes = {true, 0, FilterAction::Ban};
  c.max_length = 3;
  c.exempt_roles = kBroadcaster | kModerator;
  EXPECT_EQ(apply_chat_filter(c, kModerator, "SPAM SPAM SPAM", 50), FilterVerdict{});
  // A VIP is outside the exempt set. The text is also one character too long, but the ban for the
  // word outranks that delete.
  EXPECT_EQ(apply_chat_filter(c, kVip, "SPAM", 0).action, VerdictAction::Ban);
  Actor mod;
  mod.roles = kModerator;
  EXPECT_EQ(apply_chat_filter(c, mod, "SPAM", 0), FilterVerdict{});
}

// Caps and symbols get limits of 0, where a share worked out from no characters at all would be
// most likely to go wrong. Emotes are counted apart from the text, so that rule must still work on
// an empty message.
TEST(ChatFilter, EmptyTextPassesUnlessEmotesOverflow) {
  FilterConfig c = quiet();
  c.words = {true, {"x"}, true, FilterAction::Delete};
  c.caps = {true, 0, 0, FilterAction::Delete};
  c.symbols = {true, 0, FilterAction::Delete};
  c.links.enabled = true;
  c.solicitation.enabled = true;
  EXPECT_EQ(apply_chat_filter(c, 0, "", 0), FilterVerdict{});
  c.emotes = {true, 2, FilterAction::Hold};
  EXPECT_EQ(apply_chat_filter(c, 0, "", 2), FilterVerdict{});
  EXPECT_EQ(apply_chat_filter(c, 0, "", 3), (FilterVerdict{VerdictAction::Hold, 0, "more than 2 emotes"}));
}

// In the first message the word and the link both ask for a delete, and the word's reason stays.
// In the second, all 13 letters are capitals, and the harsher timeout replaces the earlier reason.
TEST(ChatFilter, SeverityDecidesAndTiesKeepTheEarlierReason) {
  FilterConfig c = quiet();
  c.words = {true, {"bad"}, false, FilterAction::Delete};
  c.links = {true, 0, {}, FilterAction::Delete, false};
  EXPECT_EQ(apply_chat_filter(c, 0, "bad example.com", 0).reason, "blocked term \"bad\"");
  c.caps = {true, 3, 50, FilterAction::Timeout};
  EXPECT_EQ(apply_chat_filter(c, 0, "BAD EXAMPLE.COM", 0),
            (FilterVerdict{VerdictAction::Timeout, 600, "too many capitals"}));
}

// The bounds apply when the verdict is made, not when the settings are stored: 0 becomes 1 second
// and 2,000,000 becomes kMaxTimeoutSeconds.
TEST(ChatFilter, TimeoutLengthIsKeptWithinOneSecondToFourteenDays) {
  FilterConfig c = quiet();
  c.words = {true, {"bad"}, false, FilterAction::Timeout};
  c.timeout_seconds = 0;
  EXPECT_EQ(apply_chat_filter(c, 0, "bad", 0).seconds, 1u);
  c.timeout_seconds = 2'000'000;
  EXPECT_EQ(apply_chat_filter(c, 0, "bad", 0).seconds, 1'209'600u);
}

TEST(ChatFilter, PlainWordMatching) {
  // Outer spaces of an entry do not count in matching, but inner ones do: "two words" misses a
  // text with two spaces between the words. Case, the accent on the S and a zero-width space are
  // ignored, while a term inside a longer word is no hit.
  const WordRule rule{true, {"  spam ", "two words"}, false, FilterAction::Delete};
  struct Case { std::string_view text; bool hit; };
  const Case kCases[] = {
      {"spam", true}, {"spam!", true}, {"(spam)", true}, {"\xC5\x9APAM", true}, {"sp\u200Bam", true},
      {"spammer", false}, {"antispam", false}, {"two  words", false}, {"say two words now", true},
  };
  for (const auto& c : kCases) EXPECT_EQ(find_blocked_term(rule, c.text).has_value(), c.hit) << c.text;
  EXPECT_EQ(find_blocked_term(rule, "SPAM"), "  spam ");  // reported as written in the list
  EXPECT_EQ(find_blocked_term(WordRule{false, {"spam"}, false, {}}, "spam"), std::nullopt);
  // An entry of spaces alone trims to nothing and must match nothing, not even a text of spaces.
  EXPECT_EQ(find_blocked_term(WordRule{true, {"   "}, false, {}}, "   "), std::nullopt);
}

TEST(ChatFilter, FoldedWordMatching) {
  // Folding reads 3 as e and 0 as o, joins letters spaced out one by one and evens out repeated
  // letters. The gap inside a term may also be missing from the text, yet "robot" shows that a
  // term must still start at a word.
  const WordRule rule{true, {"free followers", "bot"}, true, FilterAction::Delete};
  struct Case { std::string_view text; std::optional<std::string> want; };
  const Case kCases[] = {
      {"FR33 f o l l o w e r s", "free followers"},
      {"get freefollowers", "free followers"},
      {"frreeee   folllowers!!", "free followers"},
      {"a b0t here", "bot"},
      {"\xD0\xAC\xD0\xBE\xD1\x82", std::nullopt},  // capital soft sign, o, te: not b
      {"robot", std::nullopt},
      {"b o t", "bot"},
  };
  for (const auto& c : kCases) EXPECT_EQ(find_blocked_term(rule, c.text), c.want) << c.text;
}

// The table holds each folded form ready-made, so a change to normalize_words needs the same
// change in the table. Otherwise phrases would silently stop matching.
TEST(ChatFilter, SolicitationPhrasesAreFoldedLikeMessages) {
  for (const auto& p : solicitation_phrases()) EXPECT_EQ(normalize_words(p.phrase), p.folded) << p.phrase;
}

TEST(ChatFilter, Solicitation) {
  FilterConfig c = quiet();
  c.solicitation = {true, FilterAction::Ban};
  // An empty reason stands for Allow. The reason quotes the phrase as the table has it, not as the
  // chatter typed it, hence the small "i" in the third case.
  struct Case { std::string_view text; std::string_view reason; };
  const Case kCases[] = {
      {"Wanna b u y followers?", "selling (\"buy followers\")"},
      {"buyfollowers here", "selling (\"buy followers\")"},
      {"I can make emotes", "selling (\"i can make emotes\")"},
      {"st r e a m b o o o", ""},
      {"streamboo.com", "selling (\"streamboo\")"},
      {"what do you think", ""},
  };
  for (const auto& k : kCases) EXPECT_EQ(apply_chat_filter(c, 0, k.text, 0).reason, k.reason) << k.text;
}

TEST(ChatFilter, LinksAndAllowedSites) {
  FilterConfig c = quiet();
  c.links = {true, kSubscriber, {" www.Example.com ", "", "www."}, FilterAction::Delete, false};
  struct Case { std::string_view text; RoleSet roles; VerdictAction want; };
  const Case kCases[] = {
      {"example.com", 0, VerdictAction::Allow},
      {"clips.example.com/abc", 0, VerdictAction::Allow},
      {"badexample.com", 0, VerdictAction::Delete},
      {"example.com and other.net", 0, VerdictAction::Delete},
      {"other.net", kSubscriber, VerdictAction::Allow},
      {"no links here", 0, VerdictAction::Allow},
  };
  for (const auto& k : kCases) EXPECT_EQ(apply_chat_filter(c, k.roles, k.text, 0).action, k.want) << k.text;
  EXPECT_EQ(apply_chat_filter(c, 0, "other.net", 0).reason, "link not allowed");
}

// Delete outranks Hold, although Hold comes last in the enum, so severity cannot be read from the
// enumerator values.
TEST(ChatFilter, FirstMessageWithALink) {
  FilterConfig c = quiet();
  c.links = {true, kVip, {"ok.com"}, FilterAction::Delete, true};
  const RoleSet first = role::FIRST_TIME;
  EXPECT_EQ(apply_chat_filter(c, first, "see bad.com", 0).action, VerdictAction::Delete);
  EXPECT_EQ(apply_chat_filter(c, first, "see ok.com", 0), FilterVerdict{});
  // The VIP role lifts the link rule itself but not the hold on a first message; only an allowed
  // site avoids both.
  EXPECT_EQ(apply_chat_filter(c, first | kVip, "see bad.com", 0),
            (FilterVerdict{VerdictAction::Hold, 0, "first message has a link"}));
  c.links.action = FilterAction::Ban;
  EXPECT_EQ(apply_chat_filter(c, first, "see bad.com", 0), (FilterVerdict{VerdictAction::Ban, 0, "link not allowed"}));
  c.links.action = FilterAction::Hold;
  // Hold does not outrank the hold already set, so the first reason stays.
  EXPECT_EQ(apply_chat_filter(c, first, "see bad.com", 0).reason, "first message has a link");
}

TEST(ChatFilter, LengthAsksForDeleteUnderTheSeverityRule) {
  FilterConfig c = quiet();
  c.max_length = 10;
  EXPECT_EQ(apply_chat_filter(c, 0, "0123456789", 0), FilterVerdict{});
  EXPECT_EQ(apply_chat_filter(c, 0, "01234567890", 0),
            (FilterVerdict{VerdictAction::Delete, 0, "longer than 10 characters"}));
  // Six two-byte letters make 12 bytes but only 6 characters, so the limit of 10 is not reached.
  EXPECT_EQ(apply_chat_filter(c, 0, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0), FilterVerdict{});
  c.words = {true, {"bad"}, false, FilterAction::Ban};
  EXPECT_EQ(apply_chat_filter(c, 0, "bad 4567890", 0).action, VerdictAction::Ban);
}

// The length is checked first: a message over the limit is deleted without
// folding it, unless a rule could ask for more than a delete. A run of
// combining marks costs linear time either way.
TEST(ChatFilter, AHugeMessageIsDeletedForItsLengthFirst) {
  std::string hostile = "spam ";
  // The two marks have different combining classes and stand in the reverse of canonical order.
  // Sorting them by swapping neighbours would take quadratic time, which at this size would show
  // as a very slow test.
  for (int i = 0; i < 100'000; ++i) hostile += "\xCC\x81\xCC\x96";  // 400 KB of marks
  FilterConfig c = quiet();
  c.max_length = 500;
  c.words = {true, {"spam"}, true, FilterAction::Delete};
  c.solicitation = {true, FilterAction::Delete};
  EXPECT_EQ(apply_chat_filter(c, 0, hostile, 0), (FilterVerdict{VerdictAction::Delete, 0, "longer than 500 characters"}));
  c.words.action = FilterAction::Ban;
  EXPECT_EQ(apply_chat_filter(c, 0, hostile, 0).action, VerdictAction::Ban);  // a harsher rule still counts
  // With no length limit the whole text is matched, and the word is still found in front of the
  // marks.
  c.max_length = 0;
  c.words.action = FilterAction::Delete;
  EXPECT_EQ(apply_chat_filter(c, 0, hostile, 0), (FilterVerdict{VerdictAction::Delete, 0, "blocked term \"spam\""}));
}

TEST(ChatFilter, Capitals) {
  FilterConfig c = quiet();
  c.caps = {true, 5, 70, FilterAction::Delete};
  struct Case { std::string_view text; bool fires; };
  // The share is taken of letters only: HELLo has 4 capitals in 5, or 80 %, and fires above 70,
  // while HeLLo has 60 %. HEY has fewer than 5 letters. Digits, spaces and marks are left out, or
  // "HELLO 123 !!!" would come to 5 in 13.
  const Case kCases[] = {{"HELLO", true}, {"HELLo", true}, {"HeLLo", false}, {"HEY", false},
                         {"HELLO 123 !!!", true}, {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", true}};
  for (const auto& k : kCases) EXPECT_EQ(apply_chat_filter(c, 0, k.text, 0).action != VerdictAction::Allow, k.fires) << k.text;
  c.caps.max_percent = 0;  // counts as 1 %
  EXPECT_EQ(apply_chat_filter(c, 0, "Hello there", 0).action, VerdictAction::Delete);
}

TEST(ChatFilter, Symbols) {
  FilterConfig c = quiet();
  c.symbols = {true, 99, FilterAction::Delete};
  // Seven symbols pass even at 100 %, as the rule needs at least 8 characters before it looks.
  EXPECT_EQ(apply_chat_filter(c, 0, "!!!!!!!", 0), FilterVerdict{});
  EXPECT_EQ(apply_chat_filter(c, 0, "!!!!!!!!", 0).reason, "too many symbols");
  c.symbols.max_percent = 50;
  // Four emoji with their selectors: 8 characters, 4 symbols, not above half.
  const std::string four = "\u2764\uFE0F\u2764\uFE0F\u2764\uFE0F\u2764\uFE0F";
  EXPECT_EQ(apply_chat_filter(c, 0, four, 0), FilterVerdict{});
  // One more heart makes 5 symbols in 9 characters, about 55 %.
  EXPECT_EQ(apply_chat_filter(c, 0, four + "\u2764", 0).reason, "too many symbols");
  EXPECT_EQ(apply_chat_filter(c, 0, "ab cd ef gh !!!", 0), FilterVerdict{});
}

TEST(ChatFilter, Emotes) {
  FilterConfig c = quiet();
  c.emotes = {true, 5, FilterAction::Delete};
  EXPECT_EQ(apply_chat_filter(c, 0, "hi", 5), FilterVerdict{});
  EXPECT_EQ(apply_chat_filter(c, 0, "hi", 6).reason, "more than 5 emotes");
}

TEST(ChatFilter, SettingsDocumentForm) {
  // Covers the forms the reader takes: a record as an object or as an array in member order, an
  // action as a string or as an object with a null value, and an unknown field that is skipped.
  // The links array stops before hold_first_time, and max_length is absent, so both keep their
  // defaults.
  const std::string text = R"({"words":{"enabled":true,"list":["a"],"lookalikes":true,"action":"delete"},)"
                           R"("links":[true,15,["youtu.be"],"hold"],)"
                           R"("caps":{"enabled":true,"min_length":15,"max_percent":80,"action":{"ban":null}},)"
                           R"("emotes":{"enabled":false,"max":15,"action":"delete","extra":[1]},)"
                           R"("symbols":{"enabled":false,"max_percent":255,"action":"timeout"},)"
                           R"("solicitation":{"enabled":true,"action":"delete"},)"
                           R"("timeout_seconds":600,"exempt_roles":3})";
  auto c = json::from_text<FilterConfig>(text);
  ASSERT_TRUE(c) << json::to_text(c.error());
  EXPECT_TRUE(c->links.hold_first_time);
  EXPECT_EQ(c->links.action, FilterAction::Hold);
  EXPECT_EQ(c->caps.action, FilterAction::Ban);
  EXPECT_EQ(c->max_length, 500u);
  EXPECT_EQ(json::from_text<FilterConfig>(json::to_text(*c)), *c);

  struct Bad { std::string_view rule; std::string_view needle; };
  // A percentage must be a whole number that fits 8 bits, so 255 above is read and 256 is refused.
  // Action names are case-sensitive, and `enabled` is required despite its initialiser in the
  // struct.
  const Bad kBad[] = {
      {R"({"enabled":true,"max_percent":256,"action":"delete"})", "invalid value"},
      {R"({"enabled":true,"max_percent":50.0,"action":"delete"})", "invalid type"},
      {R"({"enabled":true,"max_percent":50,"action":"Delete"})", "unknown variant"},
      {R"({"enabled":true,"enabled":true,"max_percent":50,"action":"delete"})", "duplicate field"},
      {R"({"max_percent":50,"action":"delete"})", "missing field `enabled`"},
  };
  for (const auto& b : kBad) {
    auto r = json::from_text<SymbolRule>(b.rule);
    // ASSERT leaves the test here if the rule was read after all, before error() is called on a
    // result without one.
    ASSERT_FALSE(r) << b.rule;
    EXPECT_NE(json::to_text(r.error()).find(b.needle), std::string::npos) << json::to_text(r.error());
  }
}

}  // namespace
}  // namespace corvalith::core
