/*
 * Tests that the alert queue comes back from the database equal to what was saved, and that a
 * later save replaces it in the same row. Stored texts are also written by hand, to show which
 * missing fields are accepted and which make the state damaged.
 */
#include "store/tables/alerts/alert_queue.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using AlertQueueTest = testing::StoreTest;

TEST_F(AlertQueueTest, TheStateSurvivesAndIsReplacedWhole) {
  EXPECT_EQ(*load_alert_queue(db()), std::nullopt);
  core::AlertQueue q;
  q.paused = true;
  q.next_at = 42;
  q.waiting.resize(2);
  // The two waiting alerts now differ, so swapping them would fail the comparison.
  q.waiting[1].priority = 3;
  ASSERT_TRUE(save_alert_queue(db(), q));
  EXPECT_EQ(**load_alert_queue(db()), q);
  q.waiting.clear();
  ASSERT_TRUE(save_alert_queue(db(), q));
  EXPECT_EQ(**load_alert_queue(db()), q);
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_queue"), 1);
}

TEST_F(AlertQueueTest, StoredStatesAreReadStrictly) {
  const std::string tuning = R"("tuning":{"ack_grace_ms":1,"gap_ms":2,"stale_after_ms":3,"max_waiting":4})";
  run("INSERT INTO alert_queue VALUES (1, '{" + tuning + R"(,"waiting":[],"paused":false,"next_at":7}'))");
  auto q = load_alert_queue(db());
  ASSERT_TRUE(q && *q) << to_text(q.error());
  // The text has neither muted nor playing; both may be left out and read as false and none.
  EXPECT_FALSE((*q)->muted);
  EXPECT_EQ((*q)->playing, std::nullopt);
  // The first text lacks next_at, and the second has an extra {} after a complete document. Both
  // must be refused.
  for (std::string bad : {"{" + tuning + R"(,"waiting":[],"paused":false})", "{" + tuning + R"(,"waiting":[],"paused":false,"next_at":7} {})"}) {
    run("UPDATE alert_queue SET state = '" + bad + "'");
    auto r = load_alert_queue(db());
    ASSERT_FALSE(r) << bad;
    EXPECT_TRUE(to_text(r.error()).starts_with("stored data is damaged (alert queue): ")) << to_text(r.error());
  }
}

TEST_F(AlertQueueTest, AlertQueueKeepsOneRow) {
  auto write = [&](std::string_view doc) {
    return db().with_write_transaction([&](Connection& c) { return upsert_alert_queue_row(c, doc); });
  };
  // Insert and replacement both report one changed row.
  EXPECT_EQ(write(R"({"n":1})").value(), 1u);
  EXPECT_EQ(write(R"({"n":2})").value(), 1u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM alert_queue"), 1);
  auto state = db().with_reader_connection(
      [](Connection& c) { return query_one(c, "SELECT state FROM alert_queue WHERE id = 1", {}, col0_text); });
  EXPECT_EQ(state.value(), R"({"n":2})");
}

}  // namespace
}  // namespace corvalith::store
