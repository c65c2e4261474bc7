/*
 * Tests splitting alert rules by platform against a real table. Rules are written straight into
 * alert_rules as JSON, the clone call runs, and the tests then compare ids with positions, the
 * stored rules and the widget texts. Between them they cover a plain split, a change in place, a
 * split that leaves kinds behind, the choice of the new id, and refusals that must leave the table
 * as it was.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "core/alerts/choice/variation_choice.hpp"
#include "store/tables/alerts/alert_rule_clone.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;

// With no platforms given, the rule serves each platform its kinds can happen on. The default
// variation is needed for the rule to pass the check that runs before a clone is written.
core::AlertRule rule(std::string id, std::vector<std::string> kinds, std::vector<Platform> platforms = {}) {
  core::AlertRule r;
  r.id = id;
  r.name = "Rule " + id;
  r.enabled = true;
  r.kinds = std::move(kinds);
  r.platforms = std::move(platforms);
  r.variations = {core::default_variation(id + "-default", "{name}!")};
  return r;
}

class AlertRuleClone : public testing::StoreTest {
 protected:
  // The JSON goes into the SQL between single quotes, so a rule used here must not contain one.
  void put(const core::AlertRule& r, int position) {
    run(fmt::format("INSERT INTO alert_rules(id, position, rule, updated_at) VALUES ('{}', {}, '{}', 1)", r.id, position,
                    json::to_text(r)));
  }
  // Gives "id:position" strings, so one comparison covers the order, the numbering and the absence
  // of extra rows.
  std::vector<std::string> order() {
    auto r = db().with_reader_connection([](Connection& c) {
      return query_rows(c, "SELECT id || ':' || position FROM alert_rules ORDER BY position, id", {}, col0_text);
    });
    return r.value();
  }
  core::AlertRule stored(std::string_view id) {
    auto r = db().with_reader_connection([&](Connection& c) {
      return query_one(c, "SELECT rule FROM alert_rules WHERE id = ?1", {id}, col0_text);
    });
    return json::from_text<core::AlertRule>(r.value()).value();
  }
};

TEST_F(AlertRuleClone, PlatformsOfKinds) {
  EXPECT_EQ(rule_kind_platforms(std::vector<std::string>{"follow"}), (std::vector<Platform>{Platform::Twitch, Platform::Kick}));
  // The kinds are given with tip first, but the platforms come back in their own fixed order.
  EXPECT_EQ(rule_kind_platforms(std::vector<std::string>{"tip", "paid_message"}),
            (std::vector<Platform>{Platform::Youtube, Platform::Tips}));
  EXPECT_TRUE(rule_kind_platforms(std::vector<std::string>{"chat_message"}).empty());
  EXPECT_TRUE(platforms_for_kind("Follow").empty());
}

TEST_F(AlertRuleClone, SplitsOffAPlatform) {
  put(rule("first", {"raid"}), 0);
  put(rule("follows", {"follow"}), 1);
  put(rule("later", {"tip"}), 2);
  // In o1 an alerts widget and a chat widget both list the rule, and o2 has an alerts widget with
  // another rule. Just the first of the three may change.
  run(R"(INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at) VALUES
      ('o1', 'A', 't1', 1920, 1080, '[{"id":"a","kind":"alerts","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["follows"]}},{"id":"c","kind":"chat","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["follows"]}}]', 1, 1),
      ('o2', 'B', 't2', 1920, 1080, '[{"id":"a","kind":"alerts","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["other"]}}]', 2, 1))");
  auto r = clone_alert_rule_for_platform(db(), "follows", Platform::Twitch, std::nullopt);
  ASSERT_TRUE(r) << to_text(r.error());
  // The copy takes the place after its source, and the rule behind it moves from 2 to 3.
  EXPECT_EQ(order(), (std::vector<std::string>{"first:0", "follows:1", "follows_twitch:2", "later:3"}));
  EXPECT_EQ(stored("follows").platforms, std::vector<Platform>{Platform::Kick});
  const core::AlertRule copy = stored("follows_twitch");
  EXPECT_EQ(copy.name, "Rule follows (Twitch)");
  EXPECT_EQ(copy.platforms, std::vector<Platform>{Platform::Twitch});
  EXPECT_EQ(copy.kinds, std::vector<std::string>{"follow"});
  EXPECT_EQ(r->changed_overlays, std::vector<std::string>{"o1"});
  EXPECT_EQ(r->rules.size(), 4u);
  const std::string widgets = db().with_reader_connection([](Connection& c) {
    return query_one(c, "SELECT widgets FROM overlays WHERE id = 'o1'", {}, col0_text);
  }).value();
  // The new id is added behind the old one, so the widget goes on showing the alerts that stayed
  // with the stored rule.
  EXPECT_NE(widgets.find(R"("rule_ids":["follows","follows_twitch"])"), std::string::npos) << widgets;
  EXPECT_NE(widgets.find(R"("kind":"chat","x":0,"y":0,"w":1,"h":1,"config":{"rule_ids":["follows"]})"), std::string::npos);

  // A taken id is numbered.
  auto again = clone_alert_rule_for_platform(db(), "follows", Platform::Kick, std::nullopt);
  ASSERT_TRUE(again) << to_text(again.error());
  EXPECT_EQ(stored("follows").platforms, std::vector<Platform>{Platform::Kick});  // the last platform: in place
}

// An edited id is taken trimmed when it can be stored as it is; any other
// falls back to the derived id.
TEST_F(AlertRuleClone, TheEditedIdOrItsFallback) {
  // 80 bytes is the longest id accepted; one more x makes the fallback apply.
  const std::string longest(80, 'x');
  struct Case { std::string edited, want; };
  // The control characters sit inside the id, where trimming cannot remove them. The literal with
  // \x01 is split in two because the b would otherwise be read as part of the hex escape.
  const Case kCases[] = {
      {"  mine\t", "mine"},
      {longest, longest},
      {"", "follows_twitch"},
      {"   ", "follows_twitch"},
      {longest + "x", "follows_twitch"},
      {"a\x01" "b", "follows_twitch"},
      {"a\u0085b", "follows_twitch"},
      {"follows", "follows_twitch"},     // the stored rule's own id
      {" first ", "follows_twitch"},     // another rule's
  };
  for (const auto& c : kCases) {
    // Each case starts from the same two rules, as the clone before it added a third and changed
    // "follows".
    run("DELETE FROM alert_rules");
    put(rule("first", {"raid"}), 0);
    put(rule("follows", {"follow"}), 1);
    core::AlertRule edited = rule("follows", {"follow"});
    edited.id = c.edited;
    auto r = clone_alert_rule_for_platform(db(), "follows", Platform::Twitch, edited);
    ASSERT_TRUE(r) << c.edited << ": " << to_text(r.error());
    EXPECT_EQ(order(), (std::vector<std::string>{"first:0", "follows:1", c.want + ":2"})) << c.edited;
  }
}

TEST_F(AlertRuleClone, Refusals) {
  put(rule("follows", {"follow"}), 0);
  // The rule has no platform list, and follow happens on Twitch and Kick, so YouTube is not among
  // its platforms.
  auto yt = clone_alert_rule_for_platform(db(), "follows", Platform::Youtube, std::nullopt);
  ASSERT_FALSE(yt);
  EXPECT_EQ(to_text(yt.error()), "YouTube doesn't have that kind of alert.");
  auto missing = clone_alert_rule_for_platform(db(), "nope", Platform::Twitch, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "alert rule not found");
  // The stored rule has follow but not raid, as if the kinds had changed after the copy was opened
  // for editing.
  core::AlertRule edited = rule("x", {"raid"});
  auto lost = clone_alert_rule_for_platform(db(), "follows", Platform::Twitch, edited);
  ASSERT_FALSE(lost);
  EXPECT_EQ(to_text(lost.error()),
            "That alert rule no longer has the raid alert (it was changed in another screen). Reload and try again.");
  auto fb = refuse_platform_without_alerts(db(), Platform::Facebook, "follows", std::nullopt);
  ASSERT_FALSE(fb);
  EXPECT_EQ(to_text(fb.error()), "Facebook doesn't have stream alerts.");
  // None of the four refusals moved or added a row.
  EXPECT_EQ(order(), std::vector<std::string>{"follows:0"});
  // Broken JSON in the row is reported as damaged data, not as a rule that is missing.
  run("UPDATE alert_rules SET rule = '{broken' WHERE id = 'follows'");
  auto broken = clone_alert_rule_for_platform(db(), "follows", Platform::Twitch, std::nullopt);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(to_text(broken.error()).starts_with("stored data is damaged (alert rule): "));
}

TEST_F(AlertRuleClone, InPlaceAndRestRules) {
  put(rule("solo", {"follow"}, {Platform::Twitch}), 0);
  put(rule("both", {"follow", "raid"}), 1);
  put(rule("tail", {"tip"}), 2);
  // Twitch is the rule's one platform and no kinds are left over, so no rule is added and no
  // position moves.
  auto in_place = clone_alert_rule_for_platform(db(), "solo", Platform::Twitch, std::nullopt);
  ASSERT_TRUE(in_place) << to_text(in_place.error());
  EXPECT_EQ(order(), (std::vector<std::string>{"solo:0", "both:1", "tail:2"}));
  EXPECT_TRUE(in_place->changed_overlays.empty());

  // The repeated raid must end up once in the copy, while follow, which is not named, goes to the
  // rest rule.
  core::AlertRule edited = rule("both", {"raid", "raid"});
  edited.name = "Kick raids";
  auto split = clone_alert_rule_for_platform(db(), "both", Platform::Kick, edited);
  ASSERT_TRUE(split) << to_text(split.error());
  // Two rules were added behind "both", so "tail" moves by two, from 2 to 4.
  EXPECT_EQ(order(), (std::vector<std::string>{"solo:0", "both:1", "both_kick:2", "both_kick_rest:3", "tail:4"}));
  EXPECT_EQ(stored("both").platforms, std::vector<Platform>{Platform::Twitch});
  EXPECT_EQ(stored("both_kick").kinds, std::vector<std::string>{"raid"});
  // An edited name is kept as written; the rest rule, made from the stored one, gets the platform
  // in brackets.
  EXPECT_EQ(stored("both_kick").name, "Kick raids");
  EXPECT_EQ(stored("both_kick_rest").kinds, std::vector<std::string>{"follow"});
  EXPECT_EQ(stored("both_kick_rest").name, "Rule both (Kick)");
  EXPECT_EQ(stored("both_kick_rest").platforms, std::vector<Platform>{Platform::Kick});

  // Only this platform left: the stored rule keeps the rest of its kinds.
  put(rule("tw", {"follow", "raid"}, {Platform::Twitch}), 5);
  core::AlertRule raids = rule("my-raids", {"raid"});
  auto one = clone_alert_rule_for_platform(db(), "tw", Platform::Twitch, raids);
  ASSERT_TRUE(one) << to_text(one.error());
  // With no other platform to keep, the stored rule gives up raid and stays on Twitch with follow.
  // The copy can use its edited id because no rule has it.
  EXPECT_EQ(stored("tw").kinds, std::vector<std::string>{"follow"});
  EXPECT_EQ(stored("my-raids").kinds, std::vector<std::string>{"raid"});
}

TEST_F(AlertRuleClone, ARefusedResultWritesNothing) {
  put(rule("follows", {"follow"}), 0);
  core::AlertRule edited = rule("new", {"follow"});
  // The copy now fails the rule check, which runs before the first update, so the stored rule and
  // its position stay as they were.
  edited.variations.clear();  // no default look
  auto r = clone_alert_rule_for_platform(db(), "follows", Platform::Twitch, edited);
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "the rule needs a default look (a variation without a condition)");
  EXPECT_EQ(order(), std::vector<std::string>{"follows:0"});
}

}  // namespace
}  // namespace corvalith::store
