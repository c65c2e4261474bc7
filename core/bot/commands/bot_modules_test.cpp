/*
 * Checks how module settings read from JSON and where reading stops and validate_modules_config
 * takes over. Values that don't fit a field's type fail to read, while values that fit but are out
 * of range are left to the check.
 */
#include "core/bot/commands/bot_modules.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

TEST(BotModules, DefaultsFillWhatADocumentLeavesOut) {
  auto modules = json::from_text<ModulesConfig>("{}");
  ASSERT_TRUE(modules);
  EXPECT_FALSE(modules->roulette.enabled);
  EXPECT_FALSE(modules->duel.enabled);
  EXPECT_TRUE(modules->quotes.enabled);
  EXPECT_EQ(modules->shoutout.template_text, "Go show some love to {target}! {target_game_note} {url}");
  EXPECT_EQ(*modules, ModulesConfig{});

  // An array fills the fields by position, here enabled and min_bet, and the rest keep their
  // defaults. A fifth value has no field, so reading fails.
  auto roulette = json::from_text<RouletteConfig>("[true,5]");
  ASSERT_TRUE(roulette);
  EXPECT_EQ(roulette->min_bet, 5);
  EXPECT_EQ(roulette->max_bet, 10000);
  EXPECT_FALSE(json::from_text<RouletteConfig>("[true,5,500,30,1]"));
}

TEST(BotModules, BetsAreSignedAndLeftToTheCheck) {
  // A negative bet reads; the check refuses it before it is stored.
  auto duel = json::from_text<DuelConfig>(R"({"max_bet":-20})");
  ASSERT_TRUE(duel);
  EXPECT_EQ(duel->max_bet, -20);
  ModulesConfig c;
  c.duel = *duel;
  EXPECT_EQ(problem_text(validate_modules_config(c)), "duel.max_bet: between 1 and 1,000,000,000.");

  // A repeated key is an error, not a case of the last one winning.
  EXPECT_FALSE(json::from_text<ModulesConfig>(R"({"dice":{},"dice":{}})"));
  // 256 does not fit the 8-bit percentage, and -1 does not fit the unsigned seconds.
  EXPECT_FALSE(json::from_text<RouletteConfig>(R"({"win_percent":256})"));
  EXPECT_FALSE(json::from_text<DuelConfig>(R"({"accept_s":-1})"));
  EXPECT_EQ(json::to_text(DuelConfig{}), R"({"enabled":false,"max_bet":10000,"accept_s":60})");
}

}  // namespace
}  // namespace corvalith::core
