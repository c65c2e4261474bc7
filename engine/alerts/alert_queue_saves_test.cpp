#include "engine/alerts/alert_queue_saves.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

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
  // Whether the change of `ticket` may go on within `wait`.
  bool settles(std::uint64_t ticket, std::chrono::milliseconds wait) {
    auto done = async::block_on(runtime_.executor(), async::with_timeout(saves_.settled(ticket), wait));
    return done && done->has_value();
  }
  async::Runtime runtime_{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  AlertQueueSaves saves_;
};

TEST_F(AlertQueueSavesTest, ChangesWhileAWriterRunsFoldIntoOneWriteOfTheNewest) {
  const auto first = saves_.offer(doc(R"({"n":1})"), {});
  EXPECT_TRUE(first.start_writer);
  EXPECT_FALSE(saves_.offer(doc(R"({"n":2})"), {}).start_writer);
  const auto third = saves_.offer(doc(R"({"n":3})"), {});
  EXPECT_FALSE(third.start_writer);
  EXPECT_FALSE(settles(first.ticket, 50ms)) << "nothing is written yet";
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":3})");
  EXPECT_TRUE(settles(first.ticket, 1s)) << "the write of the newest covers every earlier change";
  EXPECT_TRUE(settles(third.ticket, 1s));
  EXPECT_FALSE(saves_.write_next(db()));  // nothing newer: the writer ends
  const auto fourth = saves_.offer(doc(R"({"n":4})"), {});
  EXPECT_TRUE(fourth.start_writer);  // so the next change starts one
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":4})");
}

TEST_F(AlertQueueSavesTest, AFailedWriteLetsItsChangesGoOnAndIsWrittenByTheQuit) {
  base::testing::LogCapture log;
  run("ALTER TABLE alert_queue RENAME TO alert_queue_away");
  const auto offered = saves_.offer(doc(R"({"n":1})"), {});
  EXPECT_TRUE(offered.start_writer);
  EXPECT_FALSE(saves_.write_next(db()));
  EXPECT_TRUE(log.contains("couldn't save the alert queue"));
  EXPECT_TRUE(settles(offered.ticket, 1s));
  run("ALTER TABLE alert_queue_away RENAME TO alert_queue");
  EXPECT_EQ(stored(), std::nullopt);

  EXPECT_TRUE(saves_.flush(db(), std::chrono::steady_clock::now() + std::chrono::seconds(1)));
  EXPECT_EQ(stored(), R"({"n":1})");
  EXPECT_TRUE(saves_.offer(doc(R"({"n":2})"), {}).start_writer) << "a failure doesn't leave a writer counted as running";
  saves_.writer_lost();
  EXPECT_TRUE(settles(2, 1s)) << "a writer that couldn't run holds no change up";
}

TEST_F(AlertQueueSavesTest, TheStoredQueuesClipsAreNamedUntilANewerWriteReplacesThem) {
  saves_.note_stored_media({"a"});
  (void)saves_.offer(doc(R"({"n":1})"), {"b"});
  EXPECT_EQ(saves_.named_speech_media(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(saves_.named_speech_media(), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace corvalith::engine
