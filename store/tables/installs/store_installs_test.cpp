/*
 * Runs the install table's functions against a test database, from stamped upserts through listing
 * and deletion to a damaged row. `install` builds the sample record, and the cases differ in how
 * it gets in: `upsert_store_install` stamps its times, while `write_store_install` stores them as
 * given, which the ordering case needs.
 */
#include "store/tables/installs/store_installs.hpp"

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using StoreInstallsTest = testing::StoreTest;

StoreInstallRecord install(std::string id, std::int64_t installed_at = 0, std::int64_t updated_at = 0) {
  StoreInstallRecord r;
  r.item_id = std::move(id);
  r.kind = "alert_pack";
  r.format = "corvapack";
  r.title = "Pack";
  r.version = "1.0";
  r.creator_id = "c";
  r.creator_name = "Creator";
  r.package_sha256 = std::string(64, 'a');
  r.design_ids = {"d1"};
  r.installed_at = installed_at;
  r.updated_at = updated_at;
  return r;
}

TEST_F(StoreInstallsTest, UpsertsStampTimesAndKeepTheFirstInstall) {
  const std::int64_t before = base::now_unix_ms();
  auto first = upsert_store_install(db(), install("a"));
  ASSERT_TRUE(first) << to_text(first.error());
  EXPECT_GE(first->installed_at, before);
  // Empty lists are stored as the text `[]` and a missing plug-in as SQL NULL, so the list columns
  // always hold JSON to parse.
  EXPECT_EQ(number("SELECT COUNT(*) FROM store_installs WHERE plugin_id IS NULL AND displaced_defaults = '[]' AND rule_ids = '[]'"), 1);
  // The caller's 5 loses to the stored first install time, while INT64_MAX / 2 lies far ahead of
  // the clock and so survives the stamping.
  auto again = upsert_store_install(db(), install("a", 5, INT64_MAX / 2));
  EXPECT_EQ(again->installed_at, first->installed_at);  // the stored first install stays
  EXPECT_EQ(again->updated_at, INT64_MAX / 2);          // a later value than the clock is kept
  auto earlier = upsert_store_install(db(), install("a", 0, 1));
  EXPECT_GE(earlier->updated_at, before);
}

TEST_F(StoreInstallsTest, ListingOrderMissingRowsAndDamage) {
  EXPECT_TRUE(list_store_installs(db())->empty());
  EXPECT_EQ(*get_store_install(db(), "x"), std::nullopt);
  // `b` and `c` share the time 100 and `a` has 50. `c` is written before `b` yet listed after it,
  // so a tie is not settled in insertion order.
  auto b = install("b", 1, 100);
  b.plugin_id = "plug";
  b.displaced = {{"follow", core::Variation{}}};
  for (const auto& r : {install("c", 1, 100), b, install("a", 1, 50)}) {
    ASSERT_TRUE(db().with_write_transaction([&](Connection& c) { return write_store_install(c, r); }));
  }
  auto list = list_store_installs(db());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], b);
  EXPECT_EQ((*list)[1].item_id, "c");
  EXPECT_EQ((*list)[2].item_id, "a");
  EXPECT_EQ(to_text(delete_store_install(db(), "zz").error()), "installed store item not found");
  ASSERT_TRUE(delete_store_install(db(), "c"));
  // One unreadable row fails the whole listing instead of being left out. Counted from 0 in the
  // record's member order, `design_ids` is column 8, the index the message names.
  run("UPDATE store_installs SET design_ids = 'nope' WHERE item_id = 'a'");
  auto bad = list_store_installs(db());
  ASSERT_FALSE(bad);
  EXPECT_TRUE(to_text(bad.error()).starts_with("database error: Conversion error from type Text at index: 8, "))
      << to_text(bad.error());
}

TEST_F(StoreInstallsTest, TheJsonFormWritesEveryMemberInOrder) {
  EXPECT_EQ(json::to_text(install("a", 1, 2)),
            "{\"item_id\":\"a\",\"kind\":\"alert_pack\",\"format\":\"corvapack\",\"title\":\"Pack\",\"version\":\"1.0\","
            "\"creator_id\":\"c\",\"creator_name\":\"Creator\",\"package_sha256\":\"" + std::string(64, 'a') +
                "\",\"design_ids\":[\"d1\"],\"rule_ids\":[],\"plugin_id\":null,\"installed_at\":1,\"updated_at\":2,"
                "\"displaced\":[]}");
}

}  // namespace
}  // namespace corvalith::store
