/*
 * Runs the command, timer and module settings checks and compares the exact texts a user would
 * read. Small helpers build a valid record and each case then spoils one thing, so the expected
 * text can be traced to that change. Stored commands are passed in as plain arrays, with no store
 * involved.
 */
#include "core/bot/commands/chatbot.hpp"

#include <gtest/gtest.h>

#include "base/testing/problem_text.hpp"
#include "core/bot/commands/bot_modules.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

// The defaults give a command that passes the reply check, so cases about names need to set only
// the id and names.
Command command(std::string id, std::string name, std::vector<std::string> aliases = {}, std::string reply = "ok") {
  Command c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.aliases = std::move(aliases);
  c.response = std::move(reply);
  return c;
}

// Folds success and refusal into one string. With the default empty span no name can be taken,
// which leaves just the command's own checks.
std::string outcome(const Command& c, std::span<const Command> stored = {}) {
  auto r = validate_command(c, stored);
  return r ? "ok" : command_error_text(r.error());
}

TEST(ChatBotChecks, Commands) {
  const std::string kInvalid = "command names start with ! and have no spaces, like !discord";
  for (std::string_view ok : {"!discord", "!so", "!a-b_c", "!caf\u00e9"}) EXPECT_EQ(outcome(command("1", std::string(ok))), "ok") << ok;
  // These cover a missing '!', a lone '!', spaces, a second '!', a dot and the empty name.
  for (std::string_view bad : {"discord", "!", "! discord", "!dis cord", "!!x", "!x.y", ""}) {
    EXPECT_EQ(outcome(command("1", std::string(bad))), kInvalid) << bad;
  }
  // 32 letters plus the '!' make 33 bytes, the longest name accepted; the next case adds one more.
  EXPECT_EQ(outcome(command("1", "!" + std::string(32, 'a'))), "ok");
  EXPECT_EQ(outcome(command("1", "!" + std::string(33, 'a'))), kInvalid);
  EXPECT_EQ(outcome(command("1", "!" + std::string(29, 'a') + "\u00e9\u00e9")), kInvalid);  // 34 bytes, 32 characters
  EXPECT_EQ(outcome(command("1", "!ok", {"bad alias"})), kInvalid);

  // Id 7 is the stored command. Cases with id 1 compete with it, and the case with id 7 stands for
  // an edit of it.
  const Command stored[] = {command("7", "!links", {"!discord"})};
  EXPECT_EQ(outcome(command("1", "!Discord"), stored), "'!Discord' is already used by another command");
  // The clash is between a new alias and a stored name, and the text quotes the spelling of the
  // new command.
  EXPECT_EQ(outcome(command("1", "!dc", {"!LINKS"}), stored), "'!LINKS' is already used by another command");
  EXPECT_EQ(outcome(command("7", "!links", {"!discord"}), stored), "ok");  // editing itself
  EXPECT_EQ(outcome(command("1", "!x", {"!x"}), stored), "ok");
  // The name is taken as well, but the reply is checked before the stored commands, so its error
  // comes first.
  EXPECT_EQ(outcome(command("1", "!links", {}, "  "), stored), "the reply can't be empty");
  // Positions count from 0: the five characters of "Join " come before the brace at 5.
  EXPECT_EQ(outcome(command("1", "!join", {}, "Join {link")), "reply: a '{' at character 5 is never closed");

  Timer t;
  t.message = "   ";
  EXPECT_EQ(command_error_text(validate_timer(t).error()), "the reply can't be empty");
  t.message = "Follow {name}";
  EXPECT_TRUE(validate_timer(t));
}

TEST(ChatBotChecks, Modules) {
  // Starts each case from a default config and applies one change to it; the first case below
  // shows that the defaults pass.
  auto with = [](auto change) {
    ModulesConfig c;
    change(c);
    return c;
  };
  // One text covers three failures: a smallest bet of 0, a smallest bet above the biggest, and a
  // biggest bet over the cap.
  const std::string kRoulette = "roulette: the smallest bet is at least 1 and no more than the biggest (up to 1,000,000,000).";
  // No text means the config is accepted. The shoutout padded to 304 characters passes because the
  // 300 are counted after trimming.
  const std::pair<ModulesConfig, std::optional<std::string>> cases[] = {
      {ModulesConfig{}, std::nullopt},
      {with([](auto& c) { c.roulette.win_percent = 0; }), "roulette.win_percent: between 1 and 99."},
      {with([](auto& c) { c.roulette.win_percent = 100; }), "roulette.win_percent: between 1 and 99."},
      {with([](auto& c) { c.roulette.min_bet = 0; }), kRoulette},
      {with([](auto& c) {
         // Each value is in range by itself; the pair fails because 500 is more than 100.
         c.roulette.min_bet = 500;
         c.roulette.max_bet = 100;
       }),
       kRoulette},
      {with([](auto& c) { c.roulette.max_bet = 1'000'000'001; }), kRoulette},
      {with([](auto& c) { c.duel.max_bet = 0; }), "duel.max_bet: between 1 and 1,000,000,000."},
      {with([](auto& c) { c.duel.accept_s = 9; }), "duel.accept_s: between 10 and 300 seconds."},
      {with([](auto& c) { c.duel.accept_s = 301; }), "duel.accept_s: between 10 and 300 seconds."},
      {with([](auto& c) { c.shoutout.template_text = "  " + std::string(300, 's') + "  "; }), std::nullopt},
      {with([](auto& c) { c.shoutout.template_text = " "; }), "shoutout.template: write 1 to 300 characters."},
      {with([](auto& c) { c.shoutout.template_text = "Go! {name"; }),
       "shoutout.template: a '{' at character 4 is never closed"},
  };
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_modules_config(config)), want);
}

}  // namespace
}  // namespace corvalith::core
