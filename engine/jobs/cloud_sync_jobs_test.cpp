/*
 * Exercises the sync jobs against a test engine's store, seeding documents and checking what the
 * jobs left behind. The tests pin what a synced document may overwrite: an overlay's token
 * survives, an alert design choice needs a design that is held or a builtin id, and an unreadable
 * design blocks its replacement. Raw SQL breaks a table or a row where a failure path is wanted.
 */
#include "engine/jobs/cloud_sync_jobs.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {
namespace {

// Content and times are fixed, so two designs with one id differ in name only and the name tells
// which was stored.
core::Design scene_design(std::string id, std::string name) {
  core::Design d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.content = core::Scene{"brb", "Be right back", 1920, 1080, std::nullopt, {}};
  d.created_at = 100;
  d.updated_at = 200;
  return d;
}

class CloudSyncJobs : public testing::EngineTest {
 protected:
  std::optional<std::string> alert_design() { return store::get_alert_design_id(engine_->store()).value(); }
};

TEST(OverlayCopyName, TrimmedMarkedAndCutToSixtyCharacters) {
  const std::string long_name(70, 'x');
  std::string emoji;
  for (int i = 0; i < 55; ++i) emoji += "\xF0\x9F\x8E\xA5";
  struct Case {
    std::string local;
    std::string copy;
  };
  // Seventy letters fill the 60 characters before the mark starts; 55 emoji leave room for five of
  // its characters, " (thi".
  const Case cases[] = {
      {"  Main  ", "Main (this PC)"},
      {long_name, std::string(60, 'x')},
      {emoji, emoji + " (thi"},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay_copy_name(c.local), c.copy) << c.local;
}

TEST_F(CloudSyncJobs, ThisPcsCopyOfAnOverlayHasItsOwnIdAndToken) {
  auto original = store::create_overlay(engine_->store(), "Main", core::OverlayPreset::Blank);
  ASSERT_TRUE(original);
  auto first = run(copy_local_overlay_job(*engine_, *original));
  // Copied twice from the same overlay to show that the copies differ from each other too.
  auto second = run(copy_local_overlay_job(*engine_, *original));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "Main (this PC)");
  for (const auto& copy : {*first, *second}) {
    EXPECT_NE(copy.id, original->id);
    EXPECT_NE(copy.token, original->token);
  }
  EXPECT_NE(first->id, second->id);
  EXPECT_NE(first->token, second->token);
  // The original is compared whole: copying must not change its name, id or token.
  EXPECT_EQ(store::get_overlay(engine_->store(), original->id).value(), *original);
}

TEST_F(CloudSyncJobs, ASyncedOverlayKeepsTheTokenOfTheStoredOne) {
  auto stored = store::create_overlay(engine_->store(), "Main", core::OverlayPreset::Blank);
  ASSERT_TRUE(stored);
  core::Overlay web = *stored;
  web.name = "Renamed on the web";
  // Differs from the stored token, so the check below shows which of the two won.
  web.token = "from-the-web";
  auto applied = run(apply_synced_overlay_job(*engine_, web));
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->token, stored->token);
  EXPECT_EQ(applied->name, "Renamed on the web");
}

TEST_F(CloudSyncJobs, ASyncedAlertDesignChoiceIsWrittenOnlyForADesignThisComputerHolds) {
  ASSERT_TRUE(store::insert_design(engine_->store(), scene_design("kept", "Kept")));
  struct Case {
    std::optional<std::string> synced;
    std::optional<std::string> after;
  };
  // The order matters: each case starts from the choice the one before left, so "builtin.neon"
  // after the third and fourth rows shows that neither was written.
  const Case cases[] = {
      {"kept", "kept"},
      {"builtin.neon", "builtin.neon"},  // never looked up
      {"not-here-yet", "builtin.neon"},  // the choice stays
      {"builtin", "builtin.neon"},       // no dot: an ordinary id, not stored
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(run(apply_synced_alert_design_job(*engine_, c.synced))) << c.synced.value_or("none");
    EXPECT_EQ(alert_design(), c.after) << c.synced.value_or("none");
  }
}

TEST_F(CloudSyncJobs, ASyncedDesignReplacesTheStoredOneOrIsAdded) {
  ASSERT_TRUE(run(apply_synced_design_job(*engine_, scene_design("d1", "First"))));
  ASSERT_TRUE(run(apply_synced_design_job(*engine_, scene_design("d1", "Second"))));
  auto designs = store::list_designs(engine_->store());
  ASSERT_TRUE(designs);
  // One row, not two: the second call found "d1" and updated it.
  ASSERT_EQ(designs->size(), 1u);
  EXPECT_EQ(designs->front().name, "Second");

  // A stored copy that doesn't read: the insert of the taken id fails and says so.
  sql("UPDATE designs SET data = '{' WHERE id = 'd1';");
  auto unreadable = run(apply_synced_design_job(*engine_, scene_design("d1", "Third")));
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().is<EngineError::Store>());
}

TEST_F(CloudSyncJobs, TheLocalDocumentsCarryTheSeededRulesAndNoDesignChoiceWithoutOne) {
  auto docs = run(read_local_documents_job(*engine_));
  ASSERT_TRUE(docs);
  // The test stored no rules, so these are the seeded defaults.
  EXPECT_FALSE(docs->alert_rules.empty());
  EXPECT_EQ(docs->active_alert_design, std::nullopt);
  // Reading again gives the same rules: the table is no longer empty, so nothing is seeded twice.
  EXPECT_EQ(run(read_alert_rules_job(*engine_)).value(), docs->alert_rules);

  // Designs are the third of the four reads, so overlays and rules are already read by then; the
  // job still answers an error, not a partial set.
  sql("DROP TABLE designs;");
  EXPECT_FALSE(run(read_local_documents_job(*engine_)));
}

TEST_F(CloudSyncJobs, ASyncedRuleOfAnUnknownKindIsRefusedAndDeletionsOfMissingDocumentsReportNothing) {
  core::AlertRule rule;
  rule.id = "synced";
  rule.name = "Synced";
  rule.kinds = {"no_such_kind"};
  auto refused = run(save_synced_alert_rule_job(*engine_, rule));
  ASSERT_FALSE(refused);
  auto listed = store::list_alert_rules(engine_->store());
  ASSERT_TRUE(listed);
  for (const auto& r : *listed) EXPECT_NE(r.id, "synced");

  // These jobs return nothing to check, so the test is that they finish and the rule count stays.
  run(delete_synced_alert_rule_job(*engine_, "missing"));
  run(delete_synced_design_job(*engine_, "missing"));
  run(delete_synced_overlay_job(*engine_, "missing"));
  EXPECT_EQ(store::list_alert_rules(engine_->store()).value().size(), listed->size());
}

}  // namespace
}  // namespace corvalith::engine
