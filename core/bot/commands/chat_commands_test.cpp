/*
 * Feeds literal chat lines, roles and clock values to the command readers and to run_chat_command,
 * so no test waits on real time. Two small builders make an enabled command and a chatter, and a
 * run is compared whole with the expected reply or refusal. Cooldown state sits in a
 * CommandCooldowns that a test keeps across its runs, so in the cooldown tests the order of the
 * calls is part of the case. The JSON forms of commands, role levels and timers are checked here
 * as well.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "core/bot/commands/chat_commands.hpp"

namespace corvalith::core {
namespace {

Command command(std::string name, std::string response, RoleLevel roles = RoleLevel::Everyone) {
  Command c;
  // The id is built before `name` is moved from on the next line; the other way round it could
  // lose the name. The bound test looks its entries up by this "id-" form.
  c.id = "id-" + name;
  c.name = std::move(name);
  c.response = std::move(response);
  c.roles = roles;
  c.enabled = true;
  return c;
}

// Leaves the actor's id unset, so personal cooldowns are keyed by the display name unless a test
// fills the id in.
Actor chatter(std::uint16_t roles = 0, std::string name = "Ann") {
  Actor a;
  a.display_name = std::move(name);
  a.roles = roles;
  return a;
}

using Result = std::expected<std::string, CommandOutcome>;

TEST(ChatCommands, WhoMayUseOneIsReadUnderBothNames) {
  const std::string base = R"("name":"!hi","response":"hi","cooldown_s":0,"user_cooldown_s":0,"enabled":true)";
  auto older = json::from_text<Command>("{" + base + R"(,"access":"moderator"})");
  ASSERT_TRUE(older) << json::to_text(older.error());
  EXPECT_EQ(older->roles, RoleLevel::Mods);
  EXPECT_NE(json::to_text(*older).find(R"("roles":"mods")"), std::string::npos) << "written under its own name";
  // Giving both spellings is an error even though they name one field; neither value silently
  // wins.
  auto both = json::from_text<Command>("{" + base + R"(,"roles":"vips","access":"mods"})");
  ASSERT_FALSE(both);
  EXPECT_TRUE(json::to_text(both.error()).starts_with("duplicate field `roles`"));
}

TEST(ChatCommands, Grammar) {
  EXPECT_EQ(parse_bang_command("!"), std::nullopt);
  EXPECT_EQ(parse_bang_command("!   "), std::nullopt);
  EXPECT_EQ(parse_bang_command("hi !so"), std::nullopt);
  EXPECT_EQ(parse_bang_command(""), std::nullopt);
  // U+3000, the ideographic space, counts as leading white space, and a run of spaces and tabs
  // separates two words without making an empty argument.
  auto b = parse_bang_command("  \u3000!so   @Bob\t x ");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->word, "!so");
  EXPECT_EQ(b->args, (std::vector<std::string_view>{"@Bob", "x"}));
  // Offers 25 arguments; those past kMaxCommandArgs are dropped and the line still parses.
  std::string many = "!x";
  for (int i = 1; i <= 25; ++i) many += " a" + std::to_string(i);
  EXPECT_EQ(parse_bang_command(many)->args.size(), 20u);
}

TEST(ChatCommands, ArgumentsAndTarget) {
  // {args} joins the kept arguments with single spaces, while {target} is the first argument
  // without its leading "@" signs, however many there are.
  const Command cmds[] = {command("!echo", "{args}|{arg1}|{arg9}|{target}|{user}|{platform}|{game}")};
  CommandCooldowns cd;
  std::string line = "!ECHO @@Bob";
  for (int i = 2; i <= 25; ++i) line += " a" + std::to_string(i);
  std::string want_args = "@@Bob";
  for (int i = 2; i <= 20; ++i) want_args += " a" + std::to_string(i);
  EXPECT_EQ(run_chat_command(cmds, cd, Platform::Kick, chatter(), line, {{"game", "Chess"}}, 0),
            Result(want_args + "|@@Bob|a9|Bob|Ann|Kick|Chess"));
  // Without arguments {target} falls back to the author, and {game}, which has no value this time,
  // becomes empty text instead of failing the reply.
  EXPECT_EQ(run_chat_command(cmds, cd, Platform::Kick, chatter(role::MODERATOR), "!echo", {}, 1),
            Result("|||Ann|Ann|Kick|"));
}

TEST(ChatCommands, RefusalsInOrder) {
  Command off = command("!off", "x");
  off.enabled = false;
  Command kick_only = command("!kick", "x");
  kick_only.platforms = {Platform::Kick};
  Command alias = command("!discord", "join");
  alias.aliases = {"!dc"};
  // Commands without a platforms list answer everywhere, which is why only kick_only is refused
  // when the lines below arrive from Twitch.
  const Command cmds[] = {off, kick_only, alias, command("!vip", "v", RoleLevel::Vips),
                          command("!subs", "s", RoleLevel::Subs), command("!mods", "m", RoleLevel::Mods),
                          command("!\xC3\xA9t\xC3\xA9", "e")};
  CommandCooldowns cd;
  auto run = [&](std::string_view text, std::uint16_t roles = 0) {
    return run_chat_command(cmds, cd, Platform::Twitch, chatter(roles), text, {}, 0);
  };
  EXPECT_EQ(run("hello"), Result(std::unexpect, CommandOutcome::NotACommand{}));
  EXPECT_EQ(run("!nope"), Result(std::unexpect, CommandOutcome::Unknown{}));
  EXPECT_EQ(run("!off"), Result(std::unexpect, CommandOutcome::Disabled{}));
  EXPECT_EQ(run("!kick"), Result(std::unexpect, CommandOutcome::WrongPlatform{}));
  EXPECT_EQ(run("!DC"), Result("join"));
  EXPECT_EQ(run("!vip", role::SUBSCRIBER), Result(std::unexpect, CommandOutcome::NotAllowed{}));
  EXPECT_EQ(run("!vip", role::MODERATOR), Result("v"));
  // The gate is a ranking, not an exact match: a VIP passes the subscriber level, and a MEMBER
  // counts as a subscriber, but a VIP stays below the moderator level.
  EXPECT_EQ(run("!subs", role::VIP), Result("s"));
  EXPECT_EQ(run("!subs", role::MEMBER), Result("s"));
  EXPECT_EQ(run("!mods", role::VIP), Result(std::unexpect, CommandOutcome::NotAllowed{}));
  EXPECT_EQ(run("!mods", role::BROADCASTER), Result("m"));
  EXPECT_EQ(run("!\xC3\x89T\xC3\x89"), Result(std::unexpect, CommandOutcome::Unknown{}));  // only ASCII folds
  EXPECT_EQ(run("!\xC3\xA9T\xC3\xA9"), Result("e"));
  EXPECT_EQ(command_outcome_text(CommandOutcome::Cooldown{4}), "Cooldown { seconds_left: 4 }");
  EXPECT_EQ(command_outcome_text(CommandOutcome::WrongPlatform{}), "WrongPlatform");
}

TEST(ChatCommands, Cooldowns) {
  Command c = command("!c", "ok");
  c.cooldown_s = 30;
  Command u = command("!u", "ok");
  u.user_cooldown_s = 300;
  const Command cmds[] = {c, u};
  CommandCooldowns cd;
  auto run = [&](std::string_view text, std::int64_t now, Actor who = chatter()) {
    return run_chat_command(cmds, cd, Platform::Twitch, who, text, {}, now);
  };
  // The use at 1,000 ms with a 30 s cooldown ends at 31,000. At 30,500 the missing half second is
  // rounded up to 1, so a refusal here does not report 0 seconds, and at exactly 31,000 the
  // command is free again.
  EXPECT_EQ(run("!c", 1'000), Result("ok"));
  EXPECT_EQ(run("!c", 30'500), Result(std::unexpect, CommandOutcome::Cooldown{1}));
  EXPECT_EQ(run("!c", 31'000), Result("ok"));
  // A moderator is never held back but starts the wait for everybody else.
  EXPECT_EQ(run("!c", 32'000, chatter(role::MODERATOR, "Mo")), Result("ok"));
  // The moderator's use at 32,000 moved the end to 62,000, which leaves 22 s at 40,000.
  EXPECT_EQ(run("!c", 40'000), Result(std::unexpect, CommandOutcome::Cooldown{22}));

  // Personal waits are separate: Bob's use does not touch Ann's, which still has 298 of its 300 s
  // left at 2,000 ms.
  EXPECT_EQ(run("!u", 0), Result("ok"));
  EXPECT_EQ(run("!u", 1'000, chatter(0, "Bob")), Result("ok"));
  EXPECT_EQ(run("!u", 2'000), Result(std::unexpect, CommandOutcome::Cooldown{298}));
  Actor with_id = chatter(0, "Ann");
  with_id.id = "42";
  EXPECT_EQ(run("!u", 2'000, with_id), Result("ok"));  // keyed by the id when there is one
  // A clock that went backwards counts as no time passed.
  EXPECT_EQ(run("!u", -5'000), Result(std::unexpect, CommandOutcome::Cooldown{300}));
}

TEST(ChatCommands, PersonCooldownsStayBounded) {
  Command u = command("!u", "ok");
  u.user_cooldown_s = 3600;
  const Command cmds[] = {u};
  CommandCooldowns cd;
  // The loop index doubles as the clock in milliseconds, so each entry has its own age and none of
  // the one-hour waits runs out during the loop. With 20,010 different people the bound of 19,999
  // is certain to be passed.
  for (int i = 0; i < 20'010; ++i) {
    ASSERT_TRUE(run_chat_command(cmds, cd, Platform::Twitch, chatter(0, "p" + std::to_string(i)), "!u", {}, i));
    ASSERT_LE(cd.per_person.size(), kMaxPersonCooldowns + 1);
  }
  // The older half went when the bound was passed; the newest stay.
  EXPECT_TRUE(cd.per_person.contains({"id-!u", "p20009"}));
  EXPECT_FALSE(cd.per_person.contains({"id-!u", "p0"}));
}

TEST(ChatCommands, RepliesCannotRunPlatformCommands) {
  const Command cmds[] = {command("!x", " /ban {arg1}"), command("!bad", "{unclosed")};
  CommandCooldowns cd;
  // Both the leading space and the slash are gone from the reply, so the chat platform would read
  // it as plain text.
  EXPECT_EQ(run_chat_command(cmds, cd, Platform::Twitch, chatter(), "!x me", {}, 0), Result("ban me"));
  // A template that does not parse still counts as a reply, an empty one, and not as a refusal.
  EXPECT_EQ(run_chat_command(cmds, cd, Platform::Twitch, chatter(), "!bad", {}, 0), Result(""));
}

TEST(ChatCommands, VotesUptimeAndTimers) {
  // Any number of "#" signs may precede the choice and further words are ignored, but three digits
  // are out of range and "!votes" is a different word.
  EXPECT_EQ(parse_vote_command("!VOTE #2"), 2u);
  EXPECT_EQ(parse_vote_command("!vote ##12 extra"), 12u);
  EXPECT_EQ(parse_vote_command("!vote 123"), std::nullopt);
  EXPECT_EQ(parse_vote_command("!vote"), std::nullopt);
  EXPECT_EQ(parse_vote_command("!vote x"), std::nullopt);
  EXPECT_EQ(parse_vote_command("!votes 1"), std::nullopt);

  TemplateValues v;
  // 7,500,000 ms is 7,500 s: two hours take 7,200 and the remaining 300 s are 5 minutes.
  add_uptime_vars(v, true, 1'000, 1'000 + 7'500'000);
  EXPECT_EQ(v["uptime"], "2h 5m");
  EXPECT_EQ(v["uptime_text"], "We've been live for 2h 5m.");
  TemplateValues off;
  add_uptime_vars(off, false, 0, 0);
  // Compares the whole map, so a stray "uptime" entry while offline would fail too.
  EXPECT_EQ(off, (TemplateValues{{"uptime_text", "We're not live right now."}}));

  Timer t;
  t.message = "Follow on {platform}! {x}";
  // {platform} is filled in without being among the values, and the control character inside a
  // value turns into a space, hence the two spaces before "y".
  EXPECT_EQ(render_timer_message(t, {{"x", "\x01y"}}, Platform::Youtube), "Follow on YouTube!  y");
}

TEST(ChatCommands, PointsCommands) {
  LoyaltyConfig gems;
  // The points' own name is trimmed and lower-cased before it is matched, so " Gems " answers to
  // "!gems".
  gems.name = " Gems ";
  using P = PointsCommand;
  EXPECT_EQ(parse_points_command(gems, "!POINTS"), P(P::Balance{}));
  EXPECT_EQ(parse_points_command(gems, "!gems"), P(P::Balance{}));
  EXPECT_EQ(parse_points_command(LoyaltyConfig{}, "!gems"), std::nullopt);
  // Commas and underscores inside the amount are skipped, and the target loses its "@" and its
  // capitals.
  EXPECT_EQ(parse_points_command(gems, "!addpoints @Ann 1,000_000"), P(P::Add{"ann", 1'000'000}));
  EXPECT_EQ(parse_points_command(gems, "!removepoints bob +5"), P(P::Remove{"bob", 5}));
  const P usage = P::Usage{"Use !addpoints @name 100"};
  // In turn: no amount, zero, an empty name, one above kMaxPointsChange, a word, and a number too
  // large for 64 bits. They all give the usage answer and not nullopt, which is kept for lines
  // that are no points command.
  for (std::string_view bad : {"!addpoints @ann", "!addpoints @ann 0", "!addpoints @ 10", "!addpoints ann 1000000001",
                               "!addpoints ann ten", "!addpoints ann 99999999999999999999"}) {
    EXPECT_EQ(parse_points_command(gems, bad), usage) << bad;
  }
  EXPECT_EQ(parse_points_command(gems, "!removepoints"), P(P::Usage{"Use !removepoints @name 100"}));
  EXPECT_EQ(parse_points_command(gems, "!other"), std::nullopt);
  EXPECT_EQ(parse_points_command(gems, "points"), std::nullopt);
}

TEST(ChatCommands, StoredForms) {
  auto c = json::from_text<Command>(
      R"({"name":"!so","response":"hi","roles":"moderator","cooldown_s":5,"user_cooldown_s":0,"enabled":true})");
  ASSERT_TRUE(c) << json::to_text(c.error());
  EXPECT_EQ(c->roles, RoleLevel::Mods);
  // Compares the exact text, so field order matters. The singular "moderator" is accepted on
  // reading but written as "mods", and the absent id, aliases and platforms come back empty.
  EXPECT_EQ(json::to_text(*c),
            R"({"id":"","name":"!so","aliases":[],"response":"hi","roles":"mods","cooldown_s":5,)"
            R"("user_cooldown_s":0,"platforms":[],"enabled":true})");
  for (std::string_view r : {"subscriber", "subscribers"}) {
    EXPECT_EQ(json::from_text<RoleLevel>(fmt::format("\"{}\"", r)), RoleLevel::Subs);
  }
  // Role names are matched with their case, and the error names the accepted spellings.
  auto bad = json::from_text<RoleLevel>(R"("Mods")");
  ASSERT_FALSE(bad);
  EXPECT_NE(json::to_text(bad.error()).find("`moderators`"), std::string::npos) << json::to_text(bad.error());
  // A timer can also be read from an array, its fields taken by position; an eighth element is
  // refused.
  auto t = json::from_text<Timer>(R"(["","n","m",1,2,[],true,1])");
  EXPECT_FALSE(t);
  EXPECT_TRUE(json::from_text<Timer>(R"(["","n","m",1,2,["kick"],true])"));
}

TEST(ChatCommands, WholeNumberArgument) {
  // The fallback of 3 applies only when there is no argument at all. Blank text is an argument,
  // and an invalid one.
  const std::pair<std::optional<std::string_view>, std::optional<std::int64_t>> cases[] = {
      {"+7", 7},           {"-7", -7},          {"1000000000", 1'000'000'000}, {"-1000000001", std::nullopt},
      {"+1000000001", std::nullopt}, {"7a", std::nullopt}, {"   ", std::nullopt}, {"+", std::nullopt},
      {std::nullopt, 3},   {" 42 ", 42},        {"99999999999999999999999", std::nullopt},
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(whole_number_argument(arg, 3), want) << arg.value_or("(none)");
}

}  // namespace
}  // namespace corvalith::core
