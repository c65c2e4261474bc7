/*
 * Follows one settings row through three saves: the first creates it, the second repeats the same
 * content, and the third is made to fail. The row helper reads value and time as one string, so a
 * check can cover the document alone or both together.
 */
#include "engine/jobs/settings/save_settings_document.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/async/runtime.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/db/sqlite.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

class SaveSettingsDocument : public testing::EngineTest {};

TEST_F(SaveSettingsDocument, CreatesTheRowThenReplacesItWithAFreshTime) {
  EngineRef engine = engine_;
  async::Runtime& runtime = runtime_;
  auto row = [&] {
    auto r = engine->store().with_reader_connection([](store::Connection& c) {
      return store::query_one(c, "SELECT value || ' ' || updated_at FROM settings WHERE key = 'test_doc'", {},
                              store::col0_text);
    });
    EXPECT_TRUE(r);
    return r ? *r : std::string();
  };

  std::map<std::string, int> doc{{"a", 1}};
  // Two results are nested here: the outer one is block_on's own, the inner one is the save's.
  // Both must hold for a save that worked.
  auto saved = async::block_on(runtime.executor(), save_settings_document(engine, "test_doc", doc));
  ASSERT_TRUE(saved && *saved);
  // The space that ends the prefix closes the document, so a longer value would not match; the
  // time after it varies and is left open.
  EXPECT_TRUE(row().starts_with(R"({"a":1} )"));

  // The same content again still moves the time forward.
  ASSERT_TRUE(engine->store().with_write_transaction(
      [](store::Connection& c) { return c.execute_batch("UPDATE settings SET updated_at = 1 WHERE key = 'test_doc'"); }));
  saved = async::block_on(runtime.executor(), save_settings_document(engine, "test_doc", doc));
  ASSERT_TRUE(saved && *saved);
  // The time was set back to 1, so a save that skipped unchanged content would still read {"a":1}
  // 1 here.
  EXPECT_NE(row(), R"({"a":1} 1)");
  EXPECT_TRUE(row().starts_with(R"({"a":1} )"));

  // A failed write is the store's error, and the row keeps its value.
  ASSERT_TRUE(engine->store().with_write_transaction([](store::Connection& c) {
    // The row exists by now, so the save has to update it, and the trigger aborts that update.
    return c.execute_batch("CREATE TRIGGER no_writes BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'read only'); END");
  }));
  saved = async::block_on(runtime.executor(), save_settings_document(engine, "test_doc", std::map<std::string, int>{{"b", 2}}));
  ASSERT_TRUE(saved);
  ASSERT_FALSE(*saved);
  EXPECT_TRUE(saved->error().is<EngineError::Store>());
  EXPECT_TRUE(row().starts_with(R"({"a":1} )"));
}

}  // namespace
}  // namespace corvalith::engine
