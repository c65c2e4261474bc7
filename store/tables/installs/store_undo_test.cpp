/*
 * Checks undo entries from saving to deletion on a test database, and the exact JSON their
 * snapshots are written to and read from. The ordering and snapshot cases store entries through
 * the fixture's `save`, which bypasses the stamping, while the install and uninstall case uses the
 * functions that stamp times and touch both tables. Snapshots that the code would not write itself
 * are put into the row by plain SQL and then read through `get_store_undo`.
 */
#include "store/tables/installs/store_undo.hpp"

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

StoreInstallRecord install(std::string id, std::int64_t installed_at = 0) {
  StoreInstallRecord r;
  r.item_id = std::move(id);
  r.kind = "alert_pack";
  r.format = "corvapack";
  r.title = "Pack";
  r.version = "1.0";
  r.creator_id = "c";
  r.creator_name = "Creator";
  r.package_sha256 = std::string(64, 'a');
  r.installed_at = installed_at;
  return r;
}

// Entries share the time 10 unless a test gives another, so their order can come only from the
// order of insertion, not from `created_at`.
StoreUndoEntry entry(std::string token, std::string action = "install", std::int64_t created_at = 10) {
  StoreUndoEntry e;
  e.token = std::move(token);
  e.action = std::move(action);
  e.item_id = "item";
  e.item_title = "Item";
  e.snapshot.created_design_ids = {"d1"};
  e.created_at = created_at;
  return e;
}

class StoreUndoTest : public testing::StoreTest {
 protected:
  // ASSERT_TRUE needs a function returning void. When it fails it leaves this helper, and the
  // calling test runs on.
  void save(const StoreUndoEntry& e) {
    auto r = db().with_write_transaction([&](Connection& c) { return save_store_undo(c, e); });
    ASSERT_TRUE(r) << to_text(r.error());
  }
  // The first check is for a failed read, the second for an empty table. Both give "none", but a
  // failed read also fails the test.
  std::string latest_token() {
    auto s = get_latest_store_undo_summary(db());
    EXPECT_TRUE(s) << to_text(s.error());
    return s && *s ? (*s)->token : "none";
  }
};

TEST_F(StoreUndoTest, TheTwentyNewestStayAndASecondSaveKeepsItsPlace) {
  // One more than the 20 kept: saving t21 pushes out t1 and leaves t2 as the oldest.
  for (int i = 1; i <= 21; ++i) save(entry("t" + std::to_string(i)));
  EXPECT_EQ(number("SELECT COUNT(*) FROM store_undo"), 20);
  EXPECT_EQ(to_text(get_store_undo(db(), "t1").error()), "undo action not found");
  EXPECT_TRUE(get_store_undo(db(), "t2"));
  EXPECT_EQ(latest_token(), "t21");

  // The time 99 is later than the 10 of all the others, and still t21 stays the newest: the
  // content of t5 is replaced, its position is not.
  StoreUndoEntry again = entry("t5", "update", 99);
  again.snapshot.created_plugin_id = "plug";
  save(again);
  EXPECT_EQ(latest_token(), "t21");
  EXPECT_EQ(*get_store_undo(db(), "t5"), again);
  EXPECT_EQ(get_store_undo(db(), std::nullopt)->token, "t21");
  // Back to 21 rows, so the lowest rowid goes. That is t2; t3 and t4 also stand before t5.
  save(entry("t22"));
  EXPECT_TRUE(get_store_undo(db(), "t5")) << "a replaced entry is not made newer, nor pruned before its time";
  EXPECT_FALSE(get_store_undo(db(), "t2"));

  ASSERT_TRUE(delete_store_undo(db(), "t22"));
  // The second delete finds no row and still succeeds.
  ASSERT_TRUE(delete_store_undo(db(), "t22"));
  EXPECT_EQ(latest_token(), "t21");
}

TEST_F(StoreUndoTest, AnEmptyTableHasNoEntryToRead) {
  // The same empty table is an ordinary answer for the summary but a NotFound error for the full
  // entry.
  EXPECT_EQ(latest_token(), "none");
  auto r = get_store_undo(db(), std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<StoreError::NotFound>());
  EXPECT_EQ(to_text(r.error()), "undo action not found");
}

TEST_F(StoreUndoTest, InstallAndUninstallSaveTheirEntryWithTheRecord) {
  const std::int64_t before = base::now_unix_ms();
  // Both times are 0 and get stamped. The stored `created_at` must equal the returned one, which
  // holds because the entry is stamped once, before it is written.
  auto first = record_store_install(db(), install("pack", 0), entry("a", "install", 0));
  ASSERT_TRUE(first) << to_text(first.error());
  EXPECT_GE(first->record.installed_at, before);
  EXPECT_GE(first->undo.created_at, before);
  EXPECT_EQ(number("SELECT created_at FROM store_undo WHERE token = 'a'"), first->undo.created_at);

  // The 5 gives way to the first install time already stored, while 77 is not 0 and is kept. The
  // summary says "item" although the record is "pack", since it is built from the entry. With 77
  // far below the clock time of "a", "b" is still the latest.
  auto update = record_store_install(db(), install("pack", 5), entry("b", "update", 77));
  ASSERT_TRUE(update) << to_text(update.error());
  EXPECT_EQ(update->record.installed_at, first->record.installed_at);
  EXPECT_EQ(update->undo, (StoreUndoSummary{"b", "update", "item", "Item", 77}));
  EXPECT_EQ(latest_token(), "b");

  // Nothing is deleted for "other", so the entry is not saved and the token "c" is still unused
  // for the uninstall below.
  auto missing = record_store_uninstall(db(), "other", entry("c", "uninstall"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "installed store item not found");
  EXPECT_EQ(latest_token(), "b");

  auto gone = record_store_uninstall(db(), "pack", entry("c", "uninstall"));
  ASSERT_TRUE(gone) << to_text(gone.error());
  EXPECT_EQ(gone->token, "c");
  EXPECT_EQ(number("SELECT COUNT(*) FROM store_installs"), 0);
  EXPECT_EQ(latest_token(), "c");
}

TEST_F(StoreUndoTest, TheSnapshotIsWrittenWholeAndReadWithItsDefaults) {
  // Fills nearly every member, nested records included, so that one lost in writing or reading
  // breaks the comparison.
  StoreUndoEntry full = entry("full");
  full.snapshot.prev_install = install("pack", 3);
  full.snapshot.updated_design_ids = {"d2"};
  core::Design prev;
  prev.id = "d2";
  prev.name = "Before";
  prev.content = core::Scene{"brb", "Break", 1920, 1080, std::nullopt, {}};
  full.snapshot.prev_designs = {prev};
  full.snapshot.cleared_active_alert = "alerts.mine";
  RuleChange change;
  change.rule_id = "follow";
  change.removed = {core::Variation{}};
  change.added = {"v2"};
  change.created = true;
  full.snapshot.rule_changes = {change};
  full.snapshot.prev_plugin = PluginSnapshot{"plug", "UEsDBA==", true};
  save(full);
  EXPECT_EQ(*get_store_undo(db(), "full"), full);

  save(entry("small"));
  // Reads the column as text, because a parsed snapshot would look the same whether an empty
  // member was written or left out.
  auto stored = db().with_reader_connection([](Connection& c) {
    return query_one(c, "SELECT snapshot_json FROM store_undo WHERE token = 'small'", {}, col0_text);
  });
  EXPECT_EQ(*stored,
            R"({"prev_install":null,"created_design_ids":["d1"],"updated_design_ids":[],"prev_designs":[],)"
            R"("cleared_active_alert":null,"rule_changes":[],"created_plugin_id":null,"prev_plugin":null})");

  struct Case {
    std::string_view stored;
    // Compared as a prefix, so the parser may add more after it.
    std::string_view error;  // empty: it reads
  };
  // The first three read: keys in another order with an unknown one among them, outer spaces with
  // a rule change of one member, and an array of all eight. The others each break a rule. The last
  // array lacks only `prev_plugin`, which an object may leave out but an array may not.
  const Case cases[] = {
      {R"({"prev_designs":[],"created_design_ids":["x"],"extra":{"a":1}})", ""},
      {R"( {"created_design_ids":[],"prev_designs":[],"rule_changes":[{"rule_id":"r"}]} )", ""},
      {R"([null,[],[],[],null,[],null,null])", ""},
      {R"({"created_design_ids":[]})", "corrupt undo snapshot: missing field `prev_designs`"},
      {R"({})", "corrupt undo snapshot: missing field `created_design_ids`"},
      {R"({"created_design_ids":[],"prev_designs":[]} x)", "corrupt undo snapshot: trailing characters"},
      {R"({"created_design_ids":[],"prev_designs":[],"prev_plugin":{"id":"p","zip_b64":""}})",
       "corrupt undo snapshot: missing field `on`"},
      {R"({"created_design_ids":[],"prev_designs":[],"prev_plugin":{"id":"p","zip_b64":"","on":"yes"}})",
       "corrupt undo snapshot: invalid type: string \"yes\", expected a boolean"},
      {R"([null,[],[],[],null,[],null])",
       "corrupt undo snapshot: invalid length 7, expected struct StoreUndoSnapshot with 8 elements"},
  };
  for (const auto& c : cases) {
    // The text goes between single quotes in the SQL, so a case containing one would need it
    // doubled.
    run("UPDATE store_undo SET snapshot_json = '" + std::string(c.stored) + "' WHERE token = 'small'");
    auto r = get_store_undo(db(), "small");
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.stored << ": " << to_text(r.error());
      EXPECT_EQ(r->snapshot.prev_install, std::nullopt);
      EXPECT_TRUE(r->snapshot.updated_design_ids.empty());
      EXPECT_EQ(r->snapshot.cleared_active_alert, std::nullopt);
      // Of the cases that read, only the second has a rule change; it is written out again with
      // its defaults filled in.
      if (!r->snapshot.rule_changes.empty()) {
        EXPECT_EQ(json::to_text(r->snapshot.rule_changes[0]),
                  R"({"rule_id":"r","removed":[],"added":[],"created":false,"restored":[]})");
      }
    } else {
      ASSERT_FALSE(r) << c.stored;
      EXPECT_TRUE(r.error().is<StoreError::Invalid>()) << c.stored;
      EXPECT_TRUE(to_text(r.error()).starts_with(c.error)) << to_text(r.error());
    }
  }
  // The two rows are "full" and "small": a failed read deletes nothing.
  EXPECT_EQ(number("SELECT COUNT(*) FROM store_undo"), 2) << "a damaged entry stays stored";
}

}  // namespace
}  // namespace corvalith::store
