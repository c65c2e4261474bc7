/*
 * Exercises rule storage against a test database: positions on save, the search for a free id, and
 * the one-time seeding of defaults. Rows are saved through the store and then bent with raw SQL to
 * reach states the store would not write itself, such as equal positions or an unreadable flag.
 * The seeding test runs as one sequence, where each part starts from the rows the previous one
 * left.
 */
#include "store/tables/alerts/alert_rules.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using AlertRulesTest = testing::StoreTest;

// Passes the alert-rule check as it stands; a test that wants a refusal takes a part away, such as
// the kinds.
core::AlertRule rule(std::string id) {
  core::AlertRule r;
  r.id = std::move(id);
  r.name = "Follows";
  r.enabled = true;
  r.kinds = {"follow"};
  core::Variation look;
  look.name = "Default";
  look.title = "{name} followed";
  look.volume = 50;
  look.duration_ms = 5000;
  r.variations = {look};
  return r;
}

// Queries the table directly, since list_alert_rules would fill an empty one. The result is
// dereferenced, so each stored rule must be readable.
std::vector<std::string> ids_in_order(Database& db) {
  auto rules = db.with_reader_connection([](Connection& c) { return query_alert_rules(c); });
  std::vector<std::string> out;
  for (const auto& r : *rules) out.push_back(r.id);
  return out;
}

TEST_F(AlertRulesTest, SavedRulesKeepTheirPlaceAndNewOnesGoLast) {
  auto refused = rule("x");
  refused.kinds.clear();
  EXPECT_EQ(to_text(save_alert_rule(db(), refused).error()), "the rule needs at least one event type");
  auto saved = save_alert_rule(db(), rule("b"));
  ASSERT_TRUE(saved) << to_text(saved.error());
  ASSERT_TRUE(save_alert_rule(db(), rule("a")));
  ASSERT_TRUE(save_alert_rule(db(), rule("c")));
  // The saves gave b, a and c the positions 0, 1 and 2. Now b and c share 0 and a has 5, so the
  // next new rule must get 5 + 1 = 6 rather than the row count of 3.
  run("UPDATE alert_rules SET position = 5 WHERE id = 'a'; UPDATE alert_rules SET position = 0 WHERE id = 'c'");
  ASSERT_TRUE(save_alert_rule(db(), rule("d")));
  EXPECT_EQ(number("SELECT position FROM alert_rules WHERE id = 'd'"), 6);
  // Saving "b" again must leave it at 0; if it were treated as new it would move to 7, behind "d".
  ASSERT_TRUE(save_alert_rule(db(), rule("b")));
  EXPECT_EQ(ids_in_order(db()), (std::vector<std::string>{"b", "c", "a", "d"}));  // equal positions by id
  EXPECT_EQ(to_text(remove_alert_rule(db(), "zz").error()), "alert rule not found");
  ASSERT_TRUE(remove_alert_rule(db(), "c"));
  // Valid JSON whose id has the wrong type: one such row fails the strict query as a whole.
  run("UPDATE alert_rules SET rule = '{\"id\":1}' WHERE id = 'a'");
  EXPECT_TRUE(db().with_reader_connection([](Connection& c) { return query_alert_rules(c); }).error().is<StoreError::Database>());
}

TEST_F(AlertRulesTest, FreeRuleIds) {
  auto make = [&](std::string_view base, bool rest, std::optional<std::string_view> avoid = std::nullopt) {
    return *db().with_connection([&](Connection& c) { return make_alert_rule_id(c, base, core::Platform::Twitch, rest, avoid); });
  };
  EXPECT_EQ(make("follow", false), "follow_twitch");
  EXPECT_EQ(make("follow", true), "follow_twitch_rest");
  // No row has this id yet; `avoid` alone makes it count as taken.
  EXPECT_EQ(make("follow", false, "follow_twitch"), "follow_twitch_2");
  ASSERT_TRUE(save_alert_rule(db(), rule("follow_twitch")));
  ASSERT_TRUE(save_alert_rule(db(), rule("follow_twitch_2")));
  EXPECT_EQ(make("follow", false), "follow_twitch_3");
  // The base is 80 bytes, so "_twitch" takes it to 87 and every numbered form is longer still. The
  // fallback keeps 40 bytes (30 x, 10 y), adds "_" and then a ULID of 26 characters: 67 in all.
  const std::string long_base = std::string(30, 'x') + std::string(30, 'y');  // with the suffix past 80 bytes
  const std::string id = make(long_base + std::string(20, 'z'), false);
  EXPECT_EQ(id.substr(0, 41), std::string(30, 'x') + std::string(10, 'y') + "_");
  EXPECT_EQ(id.size(), 41u + 26u);
}


TEST_F(AlertRulesTest, AnEmptyTableIsSeededOnceWithTheDefaults) {
  const std::vector<std::string> defaults{"follow", "sub", "gift", "bits", "superchat", "tip", "raid", "redeem"};
  auto listed = list_alert_rules(db());
  ASSERT_TRUE(listed) << to_text(listed.error());
  std::vector<std::string> ids;
  for (const auto& r : *listed) ids.push_back(r.id);
  EXPECT_EQ(ids, defaults);
  EXPECT_EQ(ids_in_order(db()), defaults);
  // Packs both ends into one number: 0 * 100 + 7 means that the eight defaults hold positions from
  // 0 to 7. A start at 1 would give 108.
  EXPECT_EQ(number("SELECT MIN(position) * 100 + MAX(position) FROM alert_rules"), 7);
  EXPECT_EQ(number("SELECT value = 'true' FROM settings WHERE key = 'alert_rules_seeded'"), 1);

  // The streamer removed them all: the list stays empty.
  run("DELETE FROM alert_rules");
  EXPECT_TRUE(list_alert_rules(db())->empty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_rules"), 0);

  struct Case {
    std::string_view flag;
    bool seeds;  // otherwise the listing fails
  };
  // The flag is read as a JSON boolean. Whitespace around it is fine, but a bare word, trailing
  // text or the number 1 is damage, not a yes or a no.
  const Case cases[] = {{"false", true}, {" false\n", true}, {"yes", false}, {"true x", false}, {"1", false}};
  for (const auto& c : cases) {
    // The UPDATE needs the flag's row to exist, which the first listing above made sure of.
    run("DELETE FROM alert_rules; UPDATE settings SET value = '" + std::string(c.flag) + "' WHERE key = 'alert_rules_seeded'");
    auto r = list_alert_rules(db());
    EXPECT_EQ(r.has_value(), c.seeds) << c.flag;
    if (r) {
      EXPECT_EQ(r->size(), 8u) << c.flag;
    } else {
      EXPECT_TRUE(to_text(r.error()).starts_with("stored data is damaged (the alert rules seeded flag): ")) << to_text(r.error());
      EXPECT_EQ(number("SELECT COUNT(*) FROM alert_rules"), 0) << c.flag;
    }
  }

  // A table with rules is listed as it is, flag or not.
  run("DELETE FROM alert_rules; DELETE FROM settings");
  ASSERT_TRUE(save_alert_rule(db(), rule("mine")));
  EXPECT_EQ(list_alert_rules(db())->size(), 1u);
  // The flag is neither read nor written while the table has rows, so listing leaves the settings
  // empty.
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings"), 0);
}

}  // namespace
}  // namespace corvalith::store
