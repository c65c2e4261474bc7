#include "engine/alerts/alert_queue_saves.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/testing/log_capture.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::engine {
namespace {

class AlertQueueSavesTest : public store::testing::StoreTest {
 protected:
  std::optional<std::string> stored() {
    auto r = db().with_reader_connection([](store::Connection& c) {
      return store::query_optional(c, "SELECT state FROM alert_queue WHERE id = 1", {}, store::col0_text);
    });
    EXPECT_TRUE(r);
    return r ? *r : std::nullopt;
  }
  static QueueDocument doc(std::string text) {
    return [text] { return text; };
  }
  AlertQueueSaves saves_;
};

TEST_F(AlertQueueSavesTest, ChangesWhileAWriterRunsFoldIntoOneWriteOfTheNewest) {
  EXPECT_TRUE(saves_.offer(doc(R"({"n":1})")));  // starts a writer
  EXPECT_FALSE(saves_.offer(doc(R"({"n":2})")));
  EXPECT_FALSE(saves_.offer(doc(R"({"n":3})")));
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":3})");
  EXPECT_FALSE(saves_.write_next(db()));    // nothing newer: the writer ends
  EXPECT_TRUE(saves_.offer(doc(R"({"n":4})")));  // so the next change starts one
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":4})");
}

TEST_F(AlertQueueSavesTest, AFailedWriteIsLoggedAndWrittenByTheQuit) {
  base::testing::LogCapture log;
  run("ALTER TABLE alert_queue RENAME TO alert_queue_away");
  EXPECT_TRUE(saves_.offer(doc(R"({"n":1})")));
  EXPECT_FALSE(saves_.write_next(db()));
  EXPECT_TRUE(log.contains("couldn't save the alert queue"));
  run("ALTER TABLE alert_queue_away RENAME TO alert_queue");
  EXPECT_EQ(stored(), std::nullopt);

  EXPECT_TRUE(saves_.flush(db(), std::chrono::steady_clock::now() + std::chrono::seconds(1)));
  EXPECT_EQ(stored(), R"({"n":1})");
  EXPECT_TRUE(saves_.offer(doc(R"({"n":2})")));  // a failure doesn't leave a writer counted as running
}

}  // namespace
}  // namespace corvalith::engine
