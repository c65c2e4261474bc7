/*
 * Checks the settings reads and writes against the fixture's database. Several tests change the
 * table with raw SQL between calls, to plant an old time, a damaged value or a failing trigger,
 * and then compare what the functions return with what the row holds.
 */
#include <gtest/gtest.h>

#include "store/settings_by_key.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

class SettingsByKey : public testing::StoreTest {
 protected:
  // Hands back the whole result, so a test can tell a failed read from an absent document.
  StoreResult<std::optional<std::string>> read(std::string_view key) {
    return db().with_reader_connection([&](Connection& c) { return read_setting_text(c, key); });
  }
};

TEST_F(SettingsByKey, MissingKeyReadsAsNothing) {
  auto r = read(kBanListKey);
  ASSERT_TRUE(r) << to_text(r.error());
  EXPECT_EQ(*r, std::nullopt);
}

TEST_F(SettingsByKey, UpsertKeepsOneRowWithTheLastValueAndTime) {
  ASSERT_TRUE(upsert_setting(db(), kEngineKey, R"({"a":1})"));
  // Plants a time far below any real clock, so the check for more than 5 proves that the second
  // save wrote updated_at as well as the value.
  run("UPDATE settings SET updated_at = 5 WHERE key = 'engine'");
  ASSERT_TRUE(upsert_setting(db(), kEngineKey, R"({"a":2})"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM settings WHERE key = 'engine'"), 1);
  EXPECT_GT(number("SELECT updated_at FROM settings WHERE key = 'engine'"), 5);
  EXPECT_EQ(read(kEngineKey).value(), std::optional<std::string>(R"({"a":2})"));
}

TEST_F(SettingsByKey, NullValueIsAFailureNotAnAbsentDocument) {
  // The table refuses NULL and keeps text, so a damaged table is built
  // without the constraint and without a column type.
  run("CREATE TABLE settings_copy AS SELECT * FROM settings; DROP TABLE settings;"
      "CREATE TABLE settings (key TEXT PRIMARY KEY, value, updated_at INTEGER NOT NULL);"
      "INSERT INTO settings VALUES ('alert_design', NULL, 1), ('ban_list', 7, 1);");
  // The row exists, so its NULL must not read as a missing document. The 7 stays an integer
  // because the rebuilt column has no type to turn it into text.
  auto r = read(kAlertDesignKey);
  ASSERT_FALSE(r);
  EXPECT_NE(to_text(r.error()).find("Invalid column type Null"), std::string::npos) << to_text(r.error());
  auto n = read(kBanListKey);
  ASSERT_FALSE(n);
  EXPECT_NE(to_text(n.error()).find("Invalid column type Integer"), std::string::npos) << to_text(n.error());
}

TEST_F(SettingsByKey, SeedingFlag) {
  auto seeded = [&] { return db().with_reader_connection([](Connection& c) { return alert_rules_seeded(c); }); };
  EXPECT_EQ(seeded().value(), false);
  // A stored false reads the same as no row: the value decides, not the row's presence.
  ASSERT_TRUE(upsert_setting(db(), kAlertRulesSeededKey, "false"));
  EXPECT_EQ(seeded().value(), false);
  ASSERT_TRUE(mark_alert_rules_seeded(db()));
  EXPECT_EQ(read(kAlertRulesSeededKey).value(), std::optional<std::string>("true"));
  EXPECT_EQ(seeded().value(), true);
  // Marking again must succeed and renew the time, although the value stays the same.
  run("UPDATE settings SET updated_at = 1");
  ASSERT_TRUE(mark_alert_rules_seeded(db()));
  EXPECT_GT(number("SELECT updated_at FROM settings WHERE key = 'alert_rules_seeded'"), 1);
}

TEST_F(SettingsByKey, FailedWriteLeavesTheOldDocument) {
  ASSERT_TRUE(upsert_setting(db(), kEngineKey, "{}"));
  // A trigger makes the next write fail inside the transaction.
  run("CREATE TRIGGER no_more BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // The key has a row already, so the upsert takes its update branch and sets off the trigger; a
  // first insert would not.
  auto r = upsert_setting(db(), kEngineKey, R"({"x":1})");
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "database error: refused");
  EXPECT_EQ(read(kEngineKey).value(), std::optional<std::string>("{}"));
  // The failed write must not leave its transaction open on the connection.
  EXPECT_FALSE(db().with_connection([](Connection& c) { return c.in_transaction(); }));
}

}  // namespace
}  // namespace corvalith::store
