/*
 * Checks what a caller of run_blocking gets back and what the job leaves behind. The first two
 * cases cover the mapping of answers: store errors, a thrown exception, plain values, engine
 * errors and void. The other two cover lifetime: the job drops its database reference before
 * answering, and a job whose waiter was aborted still finishes its write.
 */
#include "engine/jobs/run_blocking.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <semaphore>
#include <stdexcept>

#include "base/async/runtime.hpp"
#include "engine/settings/settings_docs.hpp"
#include "store/settings_by_key.hpp"

#include "engine/testing/test_engine.hpp"
#include "store/db/migrate.hpp"

namespace corvalith::engine {
namespace {

class RunBlocking : public testing::EngineTest {};

TEST_F(RunBlocking, StoreErrorsKeepTheirTextAndAThrownJobBecomesAnInternalError) {
  auto failing = run(run_blocking(*engine_, [](store::Database& db) {
    return db.with_connection([](store::Connection& c) { return c.execute_batch("SELECT * FROM no_such_table"); });
  }));
  ASSERT_FALSE(failing);
  ASSERT_TRUE(failing.error().is<EngineError::Store>());
  EXPECT_EQ(to_text(failing.error()), "database error: no such table: no_such_table");

  // A throw while the writer is held: the next write takes it as usual.
  auto thrown = run(run_blocking(*engine_, [](store::Database& db) -> store::StoreStatus {
    return db.with_write_transaction([](store::Connection& c) -> store::StoreStatus {
      (void)c.execute_batch("INSERT INTO counters(name, value) VALUES ('lost', 1)");
      // The exception leaves through with_write_transaction after the insert, so both the open
      // transaction and the held writer have to be undone on the way out.
      throw std::runtime_error("disk on fire");
    });
  }));
  ASSERT_FALSE(thrown);
  ASSERT_TRUE(thrown.error().is<EngineError::Internal>());
  const std::string text = to_text(thrown.error());
  // The task's number varies from run to run, so only the text before it and the quoted message
  // are checked.
  EXPECT_TRUE(text.starts_with("internal error: task ")) << text;
  EXPECT_NE(text.find("\"disk on fire\""), std::string::npos) << text;

  auto next = run(run_blocking(*engine_, [](store::Database& db) {
    return db.with_write_transaction([](store::Connection& c) {
      return c.execute_batch("INSERT INTO counters(name, value) VALUES ('kept', 2)");
    });
  }));
  EXPECT_TRUE(next) << to_text(next.error());
  // The result of the insert before the throw was ignored; a count of 0 shows that its row was
  // rolled back and not committed along with the later 'kept' write.
  auto names = run(run_blocking(*engine_, [](store::Database& db) {
    return db.with_reader_connection([](store::Connection& c) -> store::StoreResult<std::int64_t> {
      return store::query_one(c, "SELECT COUNT(*) FROM counters WHERE name = 'lost'", {}, store::col0_i64);
    });
  }));
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, 0);
}

TEST_F(RunBlocking, PlainAndEngineAnswersPassThrough) {
  EXPECT_EQ(run(run_blocking([] { return 7; })), 7);
  // An EngineError passes through unchanged: the invalid variant must not come back wrapped as a
  // store or internal error.
  auto refused = run(run_blocking([]() -> EngineResult<int> { return std::unexpected(EngineError::invalid("no")); }));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<EngineError::Invalid>());
  // A job that returns nothing has no answer to map, so it takes the void branch and gives an
  // empty success.
  EXPECT_TRUE(run(run_blocking([] {})));
}

TEST_F(RunBlocking, TheJobLetsTheDatabaseGoBeforeItAnswers) {
  auto own = store::migrate_database(dir_.path() / "own");
  ASSERT_TRUE(own) << store::to_text(own.error());
  auto db = std::make_shared<store::Database>(std::move(*own));
  std::weak_ptr<store::Database> watch = db;
  // The test's pointer is moved in and the lambda captures only the weak one, so neither adds to
  // the count the job sees. The count is 1 while the job runs, and the handle has expired by the
  // time the answer arrives.
  auto held = run(run_blocking(std::move(db), [watch](store::Database&) { return watch.use_count(); }));
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, 1);  // the job's own reference
  EXPECT_TRUE(watch.expired());
}

// A client that goes away while its save runs: the save still commits.
TEST_F(RunBlocking, AnAbandonedJobRunsToItsEnd) {
  // started tells the test that the job is running, go holds it there, and finished tells that its
  // write has returned. The job uses all three by reference, so the test must not leave before
  // finished is counted down.
  std::latch started{1};
  std::binary_semaphore go{0};
  std::latch finished{1};
  auto save = [](EngineRef engine, std::latch& started, std::binary_semaphore& go,
                 std::latch& finished) -> async::Task<void> {
    auto job = run_blocking(*engine, [&started, &go, &finished](store::Database& db) {
      started.count_down();
      go.acquire();
      auto saved = store::upsert_setting(db, "abandoned", "true");
      finished.count_down();
      return saved;
    });
    (void)co_await std::move(job);
    // The abort may land just after the answer: the next wait unwinds then.
    co_await async::sleep_for(std::chrono::milliseconds(20));
    ADD_FAILURE() << "the aborted task went on after its job";
  };
  auto handle = async::spawn_abortable(runtime_.executor(), "save", save(engine_, started, go, finished));
  // Waiting first means the abort meets a job already running on the pool, not one still queued.
  // go is released only after the abort, so the job writes when its waiter has already been told
  // to stop.
  started.wait();
  handle.abort();
  go.release();
  finished.wait();
  // finished is counted down after the upsert returns, so the row can be read here without racing
  // the job.
  auto text = read_setting(engine_->store(), "abandoned");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::optional<std::string>("true"));
}

}  // namespace
}  // namespace corvalith::engine
