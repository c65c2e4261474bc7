/*
 * Checks the save slot against a test database, with the test body acting as the writer. Calling
 * write_next by hand fixes the moment of each write, so the state between an offer and its
 * settling can be checked without a background task.
 */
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
  // Empty when the table has no saved row, which tells "not written" apart from a stored document.
  std::optional<std::string> stored() {
    auto r = db().with_reader_connection([](store::Connection& c) {
      return store::query_optional(c, "SELECT state FROM alert_queue WHERE id = 1", {}, store::col0_text);
    });
    EXPECT_TRUE(r);
    return r ? *r : std::nullopt;
  }
  static QueueDocument doc(std::string text) {
    // Captures the text by value, since the document is called after this function has returned.
    return [text] { return text; };
  }
  // Whether the write covering `ticket` has ended.
  bool settled(std::uint64_t ticket) const { return saves_.settled() >= ticket; }
  AlertQueueSaves saves_;
};

// The offers get tickets 1, 2 and 3. Only the third document is written, and settling 3 covers the
// two before it.
TEST_F(AlertQueueSavesTest, ChangesWhileAWriterRunsFoldIntoOneWriteOfTheNewest) {
  const auto first = saves_.offer(doc(R"({"n":1})"), {});
  EXPECT_TRUE(first.start_writer);
  EXPECT_FALSE(saves_.offer(doc(R"({"n":2})"), {}).start_writer);
  const auto third = saves_.offer(doc(R"({"n":3})"), {});
  EXPECT_FALSE(third.start_writer);
  EXPECT_FALSE(settled(first.ticket)) << "nothing is written yet";
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":3})");
  EXPECT_TRUE(settled(first.ticket)) << "the write of the newest covers every earlier change";
  EXPECT_TRUE(settled(third.ticket));
  // This false result also clears the running flag, which is why the fourth offer is told to start
  // a writer.
  EXPECT_FALSE(saves_.write_next(db()));  // nothing newer: the writer ends
  const auto fourth = saves_.offer(doc(R"({"n":4})"), {});
  EXPECT_TRUE(fourth.start_writer);  // so the next change starts one
  EXPECT_TRUE(saves_.write_next(db()));
  EXPECT_EQ(stored(), R"({"n":4})");
}

TEST_F(AlertQueueSavesTest, AFailedWriteLetsItsChangesGoOnAndIsWrittenByTheQuit) {
  base::testing::LogCapture log;
  // Without its table the save fails; renaming it back later lets the quit's write succeed.
  run("ALTER TABLE alert_queue RENAME TO alert_queue_away");
  const auto offered = saves_.offer(doc(R"({"n":1})"), {});
  EXPECT_TRUE(offered.start_writer);
  EXPECT_FALSE(saves_.write_next(db()));
  EXPECT_TRUE(log.contains("couldn't save the alert queue"));
  EXPECT_TRUE(settled(offered.ticket));
  run("ALTER TABLE alert_queue_away RENAME TO alert_queue");
  EXPECT_EQ(stored(), std::nullopt);

  // The failed document went back into the slot, so flush finds it without a new offer.
  EXPECT_TRUE(saves_.flush(db(), std::chrono::steady_clock::now() + std::chrono::seconds(1)));
  EXPECT_EQ(stored(), R"({"n":1})");
  EXPECT_TRUE(saves_.offer(doc(R"({"n":2})"), {}).start_writer) << "a failure doesn't leave a writer counted as running";
  // Ticket 2 is still unwritten here, yet it settles.
  saves_.writer_lost();
  EXPECT_TRUE(settled(2)) << "a writer that couldn't run holds no change up";
}

TEST_F(AlertQueueSavesTest, TheStoredQueuesClipsAreNamedUntilANewerWriteReplacesThem) {
  saves_.note_stored_media({"a"});
  (void)saves_.offer(doc(R"({"n":1})"), {"b"});
  // "a" comes from the stored queue and "b" from the document still waiting.
  EXPECT_EQ(saves_.named_speech_media(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(saves_.write_next(db()));
  // After the write, the saved document's clips replace the stored list, so "a" is no longer
  // named.
  EXPECT_EQ(saves_.named_speech_media(), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace corvalith::engine
