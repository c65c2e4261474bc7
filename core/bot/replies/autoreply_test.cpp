/*
 * Covers the road from a stored rule to a reply: refusal texts, the starter rules and the JSON
 * form, normalisation, rule choice, cooldowns, and the trimming of a full book. The helpers build
 * a plain rule and sender, so a test states only what it changes. Time is passed in as plain
 * milliseconds, so waits are tested without sleeping.
 */
#include "core/bot/replies/autoreply.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/bot/replies/autoreply_rules.hpp"

namespace corvalith::core {
namespace {

AutoReply rule(std::string id, MatchKind kind, std::string text, std::string reply = "Hi {user}!") {
  // The name is built from the id before the id is moved into the rule.
  AutoReply r = starter_auto_reply("Rule " + id, kind, std::move(text), std::move(reply));
  r.id = std::move(id);
  return r;
}

Actor sender(std::string name, std::uint16_t roles = 0, std::optional<std::string> id = std::nullopt) {
  Actor a;
  a.display_name = std::move(name);
  a.roles = roles;
  a.id = std::move(id);
  return a;
}

std::string check(const AutoReply& r) {
  auto e = validate_autoreply_rule(r);
  return e ? autoreply_rule_error_text(*e) : "ok";
}

TEST(AutoReplyRules, Checks) {
  // Starts from a rule that passes, so a refusal comes from the change alone.
  auto with = [](auto change) {
    AutoReply r = rule("1", MatchKind::Contains, "hi");
    change(r);
    return r;
  };
  const std::pair<AutoReply, std::string> cases[] = {
      {with([](auto& r) { r.name = std::string(60, 'n'); }), "ok"},
      {with([](auto& r) { r.name = std::string(61, 'n'); }), "name: write 1 to 60 characters."},
      {with([](auto& r) { r.name = "   "; }), "name: write 1 to 60 characters."},
      {with([](auto& r) { r.match.text = " " + std::string(200, 'm') + " "; }),
       "match.text: write what to look for, 1 to 200 characters."},
      {with([](auto& r) { r.reply = " "; }), "reply: write what the bot says."},
      {with([](auto& r) { r.reply = std::string(501, 'r'); }), "reply: 501 characters is too long; replies can be up to 500."},
      {with([](auto& r) { r.reply = "Hi {user"; }), "reply: a '{' at character 3 is never closed"},
      {with([](auto& r) { r.cooldown_s = 86400; }), "ok"},
      {with([](auto& r) {
         // Both are over the cap; cooldown_s is checked first and is the one named.
         r.cooldown_s = 86401;
         r.user_cooldown_s = 86401;
       }),
       "cooldown_s: use 0 to 86400 seconds."},
      {with([](auto& r) { r.user_cooldown_s = 86401; }), "user_cooldown_s: use 0 to 86400 seconds."},
      {with([](auto& r) {
         r.match.kind = MatchKind::Regex;
         r.match.text = "ab[cd";
       }),
       "match.text: the pattern has a problem at character 3: missing closing ]."},
      {with([](auto& r) {
         r.match.kind = MatchKind::Regex;
         r.match.text = "a*";
       }),
       "match.text: this pattern matches every message. Make it more specific."},
      {with([](auto& r) {
         // The empty right-hand branch matches empty text, just as "a*" above matches zero
         // letters.
         r.match.kind = MatchKind::Regex;
         r.match.text = "x|";
       }),
       "match.text: this pattern matches every message. Make it more specific."},
      {with([](auto& r) {
         // 1,000 is the highest repeat count RE2 takes, so the refusal comes from the size of the
         // program under kPatternMemory, not from the count.
         r.match.kind = MatchKind::Regex;
         r.match.text = "\\pL{1000}";
       }),
       "match.text: this pattern is too complex. Make it shorter or simpler."},
  };
  for (const auto& [r, want] : cases) EXPECT_EQ(check(r), want) << r.match.text;
}

TEST(AutoReplyRules, StartersAndForm) {
  AutoReply s = starter_auto_reply("Greeting", MatchKind::StartsWith, "hello", "Welcome in, {user}!");
  EXPECT_TRUE(s.enabled && s.only_when_live && s.platforms.empty() && s.id.empty());
  EXPECT_EQ(s.cooldown_s, 30u);
  EXPECT_EQ(s.user_cooldown_s, 120u);
  EXPECT_EQ(s.min_role, RoleLevel::Everyone);
  auto starters = autoreply_starters();
  ASSERT_EQ(starters.size(), 3u);
  for (const auto& r : starters) EXPECT_EQ(check(r), "ok") << r.name;
  EXPECT_EQ(starters[0].match.kind, MatchKind::Word);

  // Stored rules may say "subscribers"; they are written "subs".
  auto read = json::from_text<AutoReply>(
      R"({"name":"n","match":{"kind":"word","text":"hi"},"reply":"r","min_role":"subscribers"})");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->min_role, RoleLevel::Subs);
  EXPECT_NE(json::to_text(*read).find(R"("min_role":"subs")"), std::string::npos);
}

TEST(AutoReplyRules, Normalization) {
  // NFKC turns the no-break space into a plain one, and the gap at the end is dropped.
  EXPECT_EQ(normalize_whitespace("  Hello \t\n  THERE\u00a0 ", false), "hello there");
  EXPECT_EQ(normalize_whitespace("Hello   THERE", true), "Hello THERE");
  EXPECT_EQ(normalize_whitespace("\uff28\uff49 \ufb01ne", false), "hi fine");  // fullwidth letters and a ligature
  EXPECT_EQ(normalize_whitespace(std::string(2100, 'a'), false).size(), 2000u);
}

TEST(AutoReply, Matching) {
  auto compiled = compile_autoreply_rules(std::vector<AutoReply>{
      rule("w", MatchKind::Word, "hi"), rule("bang", MatchKind::Word, "!lurk"), rule("s", MatchKind::StartsWith, "what game"),
      rule("re", MatchKind::Regex, "(?i)disc+ord")});
  ASSERT_TRUE(compiled.errors.empty());
  // Gives the id of the first rule that matches, so rule order decides when two would.
  auto hit = [&](std::string_view text) {
    const auto* r = find_autoreply_rule(compiled.rules, Platform::Twitch, sender("Ann"), text, true);
    return r ? r->rule.id : std::string("none");
  };
  EXPECT_EQ(hit("hi"), "w");
  EXPECT_EQ(hit("well, (hi)!"), "w");
  // The first "hi" follows a "t" and the second runs into a "d", so neither is a whole word.
  EXPECT_EQ(hit("this is hidden"), "none");
  EXPECT_EQ(hit("brb!lurk"), "bang");  // the "!" edge needs no boundary
  // "this" also holds "hi", but with letters on both sides, so the earlier rule "w" passes it by.
  EXPECT_EQ(hit("WHAT   Game is this"), "s");
  EXPECT_EQ(hit("join the DISCCORD"), "re");

  // All three match "hi" and stand in the order k, v, a. A Twitch subscriber fails the platform of
  // k and the role of v and gets a; a Twitch VIP stops at v; on Kick, k comes first.
  auto kick_only = rule("k", MatchKind::Contains, "hi");
  kick_only.platforms = {Platform::Kick};
  auto vips = rule("v", MatchKind::Contains, "hi");
  vips.min_role = RoleLevel::Vips;
  auto all = rule("a", MatchKind::Contains, "hi");
  auto c = compile_autoreply_rules(std::vector<AutoReply>{kick_only, vips, all});
  EXPECT_EQ(find_autoreply_rule(c.rules, Platform::Twitch, sender("S", role::SUBSCRIBER), "hi", true)->rule.id, "a");
  EXPECT_EQ(find_autoreply_rule(c.rules, Platform::Twitch, sender("V", role::VIP), "hi", true)->rule.id, "v");
  EXPECT_EQ(find_autoreply_rule(c.rules, Platform::Kick, sender("S"), "hi", true)->rule.id, "k");
  EXPECT_FALSE(find_autoreply_rule(c.rules, Platform::Kick, sender("S"), "hi", false));  // live only

  std::vector<AutoReply> many;
  for (int i = 0; i < 101; ++i) many.push_back(rule(std::to_string(i), MatchKind::Contains, "x" + std::to_string(i)));
  many.back().reply = "";  // the 101st is not even looked at
  auto capped = compile_autoreply_rules(many);
  EXPECT_EQ(capped.rules.size(), 100u);
  EXPECT_TRUE(capped.errors.empty());
}

TEST(AutoReply, CooldownsAndReplies) {
  // Zero for both cooldowns leaves just the 5-second floor of a rule that has fired.
  auto zero = rule("z", MatchKind::Contains, "hi", "Hi {user} on {platform}, {game}");
  zero.cooldown_s = 0;
  zero.user_cooldown_s = 0;
  auto c = compile_autoreply_rules(std::vector<AutoReply>{zero});
  AutoReplyCooldowns book;
  const TemplateValues values = {{"game", "Tetris"}, {"user", "ignored"}};
  EXPECT_EQ(match_autoreply(c.rules, book, Platform::Twitch, sender("Ann"), "hi", true, values, 1000),
            RuleMatch(RuleMatch::Reply{"z", "Hi Ann on Twitch, Tetris"}));
  // Bo is held back by Ann's firing, as the rule's wait is shared by the viewers of a platform;
  // Kick below has its own entry.
  EXPECT_EQ(match_autoreply(c.rules, book, Platform::Twitch, sender("Bo"), "hi", true, values, 1000),
            RuleMatch(RuleMatch::Cooldown{"z", 5}));
  EXPECT_EQ(autoreply_cooldown_left(book, zero, Platform::Kick, "bo", 1000), 0u);
  // From 1000 to 6000 is 5 seconds, so 5 - 5 leaves 0.
  EXPECT_EQ(autoreply_cooldown_left(book, zero, Platform::Twitch, "bo", 6000), 0u);

  AutoReply per_viewer = rule("p", MatchKind::Contains, "hi");
  AutoReplyCooldowns b2;
  record_autoreply_fired(b2, per_viewer, Platform::Twitch, autoreply_viewer_key(sender("ANN")), 0);
  // After 40 seconds the rule's 30 have run out and the viewer's 120 leave 80. "ANN" and "ann"
  // give the same key.
  EXPECT_EQ(autoreply_cooldown_left(b2, per_viewer, Platform::Twitch, autoreply_viewer_key(sender("ann")), 40000), 80u);
  forget_autoreply_cooldowns(b2, "p");
  EXPECT_TRUE(b2.rules.empty() && b2.viewers.empty());

  // The unknown placeholder leaves a blank reply, which must count as no match and keep the book
  // empty.
  auto blank = rule("b", MatchKind::Contains, "hi", "{nothing}  ");
  auto cb = compile_autoreply_rules(std::vector<AutoReply>{blank});
  AutoReplyCooldowns b3;
  EXPECT_EQ(match_autoreply(cb.rules, b3, Platform::Twitch, sender("Ann"), "hi", true, {}, 0), RuleMatch(RuleMatch::NoMatch{}));
  EXPECT_TRUE(b3.rules.empty());
}

TEST(AutoReply, BookBounds) {
  AutoReplyCooldowns book;
  AutoReply r = rule("r", MatchKind::Contains, "hi");
  // The times lie within 10 seconds of the firing, so none is a day old and the halving has to
  // run: the median 100,002,048 takes 2,049 entries, 2,047 stay, and the new one makes 2,048.
  for (int i = 0; i < 4096; ++i) book.rules[{"r" + std::to_string(i), Platform::Twitch}] = 100'000'000 + i;
  record_autoreply_fired(book, r, Platform::Twitch, "v", 100'010'000);
  EXPECT_LT(book.rules.size(), 4096u);
  EXPECT_TRUE(book.rules.contains({"r", Platform::Twitch}));
  for (int i = 0; i < 20000; ++i) book.viewers[{"r", Platform::Kick, std::to_string(i)}] = {i, 10};  // all run out
  record_autoreply_fired(book, r, Platform::Twitch, "v2", 100'010'001);
  // The 20,000 entries ran out at 10 ms. "v" from the first firing runs until 100,130,000 and
  // stays, and "v2" joins it.
  EXPECT_LE(book.viewers.size(), 2u);
}

}  // namespace
}  // namespace corvalith::core
