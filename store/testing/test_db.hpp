// A migrated corvalith.db in a fresh temporary folder, for table tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "store/db/migrate.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = migrate_database(dir_.path());
    ASSERT_TRUE(db) << to_text(db.error());
    db_.emplace(std::move(*db));
  }

  Database& db() { return *db_; }

  // Runs a statement on the writer, for setting up rows the operations
  // under test would not write.
  void run(std::string_view sql) {
    auto r = db_->with_write_transaction([&](Connection& c) { return c.execute_batch(sql); });
    ASSERT_TRUE(r) << to_text(r.error());
  }

  std::int64_t number(std::string_view sql) {
    auto r = db_->with_reader_connection([&](Connection& c) { return query_one(c, sql, {}, col0_i64); });
    EXPECT_TRUE(r) << to_text(r.error());
    return r ? *r : -1;
  }

  TempFolder dir_;
  std::optional<Database> db_;
};

}  // namespace corvalith::store::testing
