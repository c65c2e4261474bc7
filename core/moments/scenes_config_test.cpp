/*
 * Pins the limits of the scene settings, event matching, chat picks and the JSON form. The larger
 * tests keep inputs and expected results in a table run by one loop, and small builders make a
 * valid value that a case then changes. Validation messages and chat replies are compared as exact
 * text, so rewording one means changing it here too.
 */
#include "core/moments/scenes_config.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

// Starts from the defaults, which pass the check, so a problem found comes from the change.
template <class F>
ScenesConfig with(F change) {
  ScenesConfig c;
  change(c);
  return c;
}

// Leaves seconds at its default of 10 and sets only a scene, so with an allowed min the rule
// passes the check until a case spoils it.
EventRule rule(RuleEvent when, std::uint32_t min = 0) {
  EventRule r;
  r.when = when;
  r.min = min;
  r.scene = "Hype";
  return r;
}

// List limits are tested on both sides, such as 50 and 51 allowed scenes, and std::nullopt means
// no problem. The blank app in the third game scene is reported as index 2, since indexes start at
// 0.
TEST(ScenesConfig, Check) {
  const std::pair<ScenesConfig, std::optional<std::string>> cases[] = {
      {ScenesConfig{}, std::nullopt},
      {with([](auto& c) { c.chat_allowed.assign(50, "s"); }), std::nullopt},
      {with([](auto& c) { c.chat_allowed.assign(51, "s"); }), "chat_allowed: 50 scenes at most."},
      {with([](auto& c) { c.hotkeys.assign(9, "s"); }), std::nullopt},
      {with([](auto& c) { c.hotkeys.assign(10, "s"); }), "hotkeys: 9 at most (Alt+1 to Alt+9)."},
      {with([](auto& c) { c.brb_mute.assign(10, "m"); }), std::nullopt},
      {with([](auto& c) { c.brb_mute.assign(11, "m"); }), "brb_mute: 10 inputs at most."},
      {with([](auto& c) { c.game_scenes = {{"game.exe", "G"}, {"game.exe", "G"}, {"  ", "G"}}; }),
       "game_scenes.2.app: 1 to 100 characters on one line."},
      {with([](auto& c) { c.game_scenes = {{"game.exe", "a\nb"}}; }), "game_scenes.0.scene: 1 to 100 characters on one line."},
      {with([](auto& c) { c.game_scenes = {{"  game.exe  ", std::string(100, 's') + " "}}; }), std::nullopt},
      {with([](auto& c) {
         c.event_rules = {rule(RuleEvent::Follow)};
         // The builder already set a scene, so both are now present.
         c.event_rules[0].source = "Cam";
       }),
       "event_rules.0: a scene or a source, one of them."},
      {with([](auto& c) {
         c.event_rules = {rule(RuleEvent::Follow)};
         c.event_rules[0].scene.reset();
       }),
       "event_rules.0: a scene or a source, one of them."},
      {with([](auto& c) {
         c.event_rules = {rule(RuleEvent::Follow)};
         // An empty string still counts as a scene being set, so it passes the one-of-them check
         // and fails on its name.
         c.event_rules[0].scene = "";
       }),
       "event_rules.0: names are 1 to 100 characters."},
      {with([](auto& c) {
         c.event_rules = {rule(RuleEvent::Follow)};
         c.event_rules[0].seconds = 0;
       }),
       "event_rules.0.seconds: 1 to 600."},
      {with([](auto& c) {
         c.event_rules = {rule(RuleEvent::Follow)};
         c.event_rules[0].seconds = 601;
       }),
       "event_rules.0.seconds: 1 to 600."},
      {with([](auto& c) { c.event_rules = {rule(RuleEvent::Gift, 1'000'001)}; }), "event_rules.0.min: 0 to 1000000."},
      {with([](auto& c) { c.event_rules = {rule(RuleEvent::Gift, 0)}; }), std::nullopt},
      {with([](auto& c) { c.away_minutes = 61; }), "away_minutes: 0 (off) to 60 minutes."},
      {with([](auto& c) { c.game_scenes.assign(21, GameScene{"game.exe", "Game"}); }), "game_scenes: 20 at most."},
      {with([](auto& c) { c.event_rules.assign(21, rule(RuleEvent::Follow)); }), "event_rules: 20 at most."},
      {with([](auto& c) { c.chat_allowed = {""}; }), "chat_allowed: names are 1 to 100 characters."},
      {with([](auto& c) {
         // Both switches lack a scene; the ads message wins because it is checked first.
         c.brb_on_ads = true;
         c.brb_when_black = true;
       }),
       "brb_scene: pick the BRB scene to switch to during ads."},
      {with([](auto& c) { c.brb_when_black = true; }), "brb_scene: pick the BRB scene to switch to when a camera goes black."},
      {with([](auto& c) { c.brb_scene = "\tBRB"; }), "brb_scene: a scene name of 1 to 100 characters."},
  };
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_scenes_config(config)), want);
}

// The amount is in hundredths for USD, so 500 is five dollars and 499 falls just short of a min of
// 5.
EventKind tip(std::int64_t minor, TipStatus status) {
  EventKind::Tip t;
  t.money = {minor, "USD"};
  t.status = status;
  return t;
}

TEST(ScenesConfig, EventRules) {
  EventKind::Subscription gifted;
  // A default Actor is enough, as the match asks only whether gifted_by is set.
  gifted.gifted_by = Actor{};
  EventKind::GiftBatch one;
  one.count = 1;
  EventKind::PlatformGift bits;
  bits.value.amount = 100;
  EventKind::Raid raid;
  raid.viewers = 10;
  struct Case {
    EventRule rule;
    EventKind kind;
    bool want;
  };
  // The Pending tip of 900 is well over its min of 5 and still fails, which shows that status is
  // checked apart from the amount.
  const Case cases[] = {
      {rule(RuleEvent::Money, 5), tip(500, TipStatus::Captured), true},
      {rule(RuleEvent::Money, 5), tip(499, TipStatus::Captured), false},
      {rule(RuleEvent::Money, 5), tip(900, TipStatus::Pending), false},
      {rule(RuleEvent::Money, 100), bits, true},
      {rule(RuleEvent::Gift, 0), one, true},
      {rule(RuleEvent::Gift, 2), one, false},
      {rule(RuleEvent::Sub), EventKind::Subscription{}, true},
      {rule(RuleEvent::Sub), gifted, false},
      {rule(RuleEvent::Raid, 10), raid, true},
      {rule(RuleEvent::Raid, 11), raid, false},
      {rule(RuleEvent::Follow), EventKind::Follow{}, true},
      {rule(RuleEvent::Follow), raid, false},
  };
  for (const auto& c : cases) EXPECT_EQ(event_rule_matches(c.rule, c.kind), c.want) << event_kind_name(c.kind);
}

TEST(ScenesConfig, ChatPicks) {
  // The order matters: Gameplay stands before Game, so "game" picking Game proves that a full
  // match is looked for before a prefix. The ambiguous reply lists names in this order too.
  const std::vector<std::string> allowed = {"Main", "Gameplay", "Game", "\u00c9cran"};
  auto pick = [&](std::string_view typed) {
    auto r = pick_chat_scene(allowed, typed);
    return r ? "scene " + std::string(*r) : to_text(r.error());
  };
  EXPECT_EQ(pick("game"), "scene Game");
  EXPECT_EQ(pick("gam"), "Which one? Gameplay, Game.");
  EXPECT_EQ(pick("ma"), "scene Main");
  EXPECT_EQ(pick("  "), "Scenes: Main, Gameplay, Game, \u00c9cran.");
  EXPECT_EQ(pick("Intermission"), "\"Intermission\" isn't a scene mods can switch to.");
  EXPECT_EQ(pick("\u00e9cran"), "scene \u00c9cran");  // only through the prefix step
  EXPECT_EQ(to_text(pick_chat_scene({}, "").error()), "No scenes allowed from chat yet: tick some in Scene control.");
  EXPECT_EQ(pick(std::string(60, 'x')), "\"" + std::string(40, 'x') + "\" isn't a scene mods can switch to.");
}

TEST(ScenesConfig, EventRulesAndGameScenesForm) {
  // The first rule is an object and the second an array read by position: when, min, scene,
  // source, seconds. The null leaves the scene unset.
  auto scenes = json::from_text<ScenesConfig>(
      R"({"event_rules":[{"when":"raid","scene":"Raid","seconds":10},["gift",3,null,"Confetti",5]],)"
      R"("game_scenes":[["game.exe","Game"]]})");
  ASSERT_TRUE(scenes) << json::to_text(scenes.error());
  ASSERT_EQ(scenes->event_rules.size(), 2u);
  EXPECT_EQ(scenes->event_rules[0].when, RuleEvent::Raid);
  EXPECT_EQ(scenes->event_rules[0].min, 0u);
  EXPECT_EQ(scenes->event_rules[1].source, "Confetti");
  EXPECT_EQ(scenes->game_scenes[0].scene, "Game");
  // The min is written although the document left it out; the unset source is skipped.
  EXPECT_EQ(json::to_text(scenes->event_rules[0]), R"({"when":"raid","min":0,"scene":"Raid","seconds":10})");
  // Has neither scene nor source, which validate_scenes_config refuses but writing JSON does not.
  EventRule bare;
  bare.when = RuleEvent::Raid;
  bare.seconds = 15;
  EXPECT_EQ(json::to_text(bare), R"({"when":"raid","min":0,"seconds":15})");

  struct Case {
    const char* text;
    const char* want;  // part of the error
  };
  // In the third case min, scene and source fall back to their defaults and seconds cannot, so the
  // error gives length 4, the position of seconds counted from 0.
  const Case kCases[] = {
      {R"({"event_rules":[{"when":"sub"}]})", "missing field `seconds`"},
      {R"({"event_rules":[{"when":"Follow","seconds":1}]})", "unknown variant `Follow`"},
      {R"({"event_rules":[["follow"]]})", "invalid length 4, expected struct EventRule with 5 elements"},
      {R"({"game_scenes":[{"scene":"Game"}]})", "missing field `app`"},
  };
  for (const auto& c : kCases) {
    auto r = json::from_text<ScenesConfig>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(json::to_text(r.error()).find(c.want), std::string::npos) << json::to_text(r.error());
  }
}

TEST(ScenesConfig, AdBreakHoldsBrbFifteenToSixHundredSeconds) {
  // 10 and 16 lie on either side of the lower bound and 3600 above the upper one; 15 and 600
  // themselves are kept.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 15},   {10, 15},  {15, 15},
                                                            {16, 16},  {600, 600}, {3600, 600}};
  for (const auto& [asked, held] : cases) EXPECT_EQ(ad_break_brb_seconds(asked), held) << asked;
}

}  // namespace
}  // namespace corvalith::core
