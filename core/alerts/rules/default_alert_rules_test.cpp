/*
 * Checks the defaults as a whole list, as the default motion and as one rule built directly. Each
 * listed rule also goes through validate_alert_rule, so a table row that breaks the rule checks
 * fails here with its id in the message.
 */
#include <gtest/gtest.h>

#include "core/alerts/rules/alert_rule_check.hpp"
#include "core/alerts/rules/default_alert_rules.hpp"

namespace corvalith::core {
namespace {

TEST(DefaultAlertRules, TheEightRules) {
  const auto rules = default_alert_rules();
  std::vector<std::string> ids;
  for (const auto& r : rules) {
    ids.push_back(r.id);
    EXPECT_TRUE(r.enabled);
    EXPECT_FALSE(r.interrupt);
    EXPECT_TRUE(r.platforms.empty());
    // Must be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(r.variations.size(), 1u);
    EXPECT_EQ(r.variations[0].id, r.id + "-default");
    EXPECT_EQ(validate_alert_rule(r), std::nullopt) << r.id;
  }
  // Comparing the whole vector pins the order as well as the ids, which the indexed checks below
  // depend on.
  EXPECT_EQ(ids, (std::vector<std::string>{"follow", "sub", "gift", "bits", "superchat", "tip", "raid", "redeem"}));
  EXPECT_EQ(rules[1].kinds, std::vector<std::string>{"subscription"});
  EXPECT_EQ(rules[1].variations[0].title, "{name} subscribed for {months_text}!");
  EXPECT_EQ(rules[1].variations[0].sound, "builtin:cascade");
  EXPECT_EQ(rules[7].variations[0].title, "{name} redeemed {reward}");
  // Rows 3 and 4 are "platform_gift" and "paid_message", two kinds that share one sound.
  EXPECT_EQ(rules[3].variations[0].sound, rules[4].variations[0].sound);
}

TEST(DefaultAlertRules, Motion) {
  const Motion m = default_motion();
  EXPECT_EQ(m.custom_color, "#ff5aa5");
  EXPECT_EQ(m.bounce, 45);
  EXPECT_EQ(m.speed, 100);
  EXPECT_EQ(m.stagger, 34);
  EXPECT_EQ(m.bpm, 120);
  EXPECT_EQ(m.position, MotionPosition::Mc);
  EXPECT_EQ(m.recipe, std::nullopt);
  EXPECT_TRUE(m.shake && m.flash && m.vignette && m.zoom_punch && m.by_amount);
}

TEST(DefaultAlertRules, OneRuleForAKind) {
  AlertRule follow = default_alert_rule("r1", "Follows", "follow", "{name} followed!");
  ASSERT_EQ(follow.variations.size(), 1u);
  EXPECT_EQ(follow.variations[0].id, "r1-default");
  EXPECT_EQ(follow.variations[0].sound, "builtin:glint");
  EXPECT_TRUE(follow.enabled && follow.platforms.empty() && !follow.interrupt);
  EXPECT_EQ(follow.kinds, std::vector<std::string>{"follow"});
  // "chat_message" has no built-in sound, so the rule is still built but its look stays silent.
  EXPECT_FALSE(default_alert_rule("r2", "Chat", "chat_message", "x").variations[0].sound);
}

}  // namespace
}  // namespace corvalith::core
