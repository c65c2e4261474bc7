/*
 * Feeds the watch rules hand-written status JSON, one call per tick, and checks which notices come
 * out and which are held back. Within a test the same RecordingWatch or `announced` set is usually
 * passed from call to call, so each step relies on what the earlier ones left and their order
 * matters. The space table differs in starting every case with a fresh memory.
 */
#include "core/show/watch_notices.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value. Text that doesn't
// parse is recorded as a failure, and the test goes on with a default Value.
json::Value status(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

std::vector<std::string> keys(const std::vector<WatchNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices) out.push_back(n.key);
  return out;
}

TEST(RecordingWatch, TellsEachSplitOnceAndEachStopOncePerFile) {
  RecordingWatch w;
  EXPECT_TRUE(watch_recording(w, status(R"({"file":"a.mkv","active":true,"auto_splits":0})")).empty());
  // The file and the count change in the same tick, as they do in a split. The new file doesn't
  // hide the notice, and the repeat below is silent because the count hasn't risen.
  EXPECT_EQ(keys(watch_recording(w, status(R"({"file":"b.mkv","active":true,"auto_splits":1})"))),
            std::vector<std::string>{"recording-split"});
  EXPECT_TRUE(watch_recording(w, status(R"({"file":"b.mkv","active":true,"auto_splits":1})")).empty());

  // All three closing dots go, and the opening words are shortened. With no error_detail in the
  // status, the detail falls back to the standard sentence.
  const auto stopped = watch_recording(
      w, status(R"({"file":"b.mkv","active":false,"auto_splits":1,"error":"The recording stopped: disk full..."})"));
  ASSERT_EQ(stopped.size(), 1U);
  EXPECT_EQ(stopped[0].message, "Recording stopped: disk full");
  EXPECT_EQ(stopped[0].detail, "What was recorded until now is saved.");
  EXPECT_EQ(stopped[0].level, WatchNoticeLevel::Error);
  // Another error text for the same file stays silent, since the memory is kept per file and not
  // per message.
  EXPECT_TRUE(watch_recording(w, status(R"({"file":"b.mkv","active":false,"error":"x"})")).empty());
  // This status has no "active" at all, which counts as not running.
  EXPECT_EQ(keys(watch_recording(w, status(R"({"file":"c.mkv","error":"x","error_detail":"d"})"))),
            std::vector<std::string>{"record-stopped"})
      << "a new file warns again";

  // No file: not recording, and everything is forgotten.
  EXPECT_TRUE(watch_recording(w, status(R"({"active":true})")).empty());
  EXPECT_EQ(w.splits_seen, 0U);
}

TEST(RecordingWatch, WarnsOfLowSpaceOncePerFile) {
  struct Case {
    std::string_view status;
    std::string message;  // empty: no warning
  };
  // At 29 seconds there is no rate yet, so the message gives a size: 2047 MB is just under the
  // limit and rounds to "2.0 GB", while 2048 is quiet. At 1 MB/s, 5000 MB lasts about 83 minutes.
  // A size given as text counts as missing, and a recording that isn't active isn't checked for
  // space.
  const Case cases[] = {
      // 1 MB/s with 400 MB free: about 6.7 minutes.
      {R"({"file":"a","active":true,"disk_free_mb":400,"bytes":31457280,"seconds":30})",
       "Low disk space: about 7 min of recording left"},
      {R"({"file":"a","active":true,"disk_free_mb":12,"bytes":31457280,"seconds":30})",
       "Low disk space: about 1 min of recording left"},
      {R"({"file":"a","active":true,"disk_free_mb":5000,"bytes":31457280,"seconds":30})", ""},
      {R"({"file":"a","active":true,"disk_free_mb":2047,"bytes":10,"seconds":29})", "Low disk space: 2.0 GB left"},
      {R"({"file":"a","active":true,"disk_free_mb":2048,"seconds":29})", ""},
      {R"({"file":"a","active":true,"disk_free_mb":"12"})", ""},
      {R"({"file":"a","active":false,"disk_free_mb":12})", ""},
  };
  for (const auto& c : cases) {
    RecordingWatch w;
    const auto notices = watch_recording(w, status(c.status));
    if (c.message.empty()) {
      EXPECT_TRUE(notices.empty()) << c.status;
      continue;
    }
    ASSERT_EQ(notices.size(), 1U) << c.status;
    EXPECT_EQ(notices[0].message, c.message) << c.status;
    // The same status with the same memory must now be silent, even though the disk is still low.
    EXPECT_TRUE(watch_recording(w, status(c.status)).empty()) << "once per file: " << c.status;
  }
}

TEST(WebSourceNotices, StalledOnceWithAReloadLinkThenDrawingAgain) {
  std::set<std::string> announced;
  const auto first = web_source_notices(announced, {{"My page #2", true}});
  ASSERT_EQ(first.size(), 1U);
  EXPECT_EQ(first[0].key, "web-stalled:My page #2");
  EXPECT_EQ(first[0].message, "My page #2 stopped drawing");
  // The "#" has to be encoded, or a browser would take the rest of the route as a fragment and
  // never send it.
  EXPECT_EQ(first[0].action, "/api/v1/studio/engine/sources/My%20page%20%232/web");
  EXPECT_TRUE(web_source_notices(announced, {{"My page #2", true}}).empty()) << "still stalled";
  const auto back = web_source_notices(announced, {{"My page #2", false}});
  ASSERT_EQ(back.size(), 1U);
  EXPECT_EQ(back[0].message, "My page #2 is drawing again");
  EXPECT_EQ(back[0].action, std::nullopt);
  // Recovery removed the name, so a second stall is told again. It also leaves the name announced,
  // which the next step needs.
  EXPECT_EQ(web_source_notices(announced, {{"My page #2", true}}).size(), 1U);

  // A stalled source that goes away is forgotten without a word.
  EXPECT_TRUE(web_source_notices(announced, {}).empty());
  EXPECT_TRUE(announced.empty());
}

TEST(WebSourceNotices, TheStudiosListReadsNamesAndFlags) {
  // C has no flag, D's flag is a number and E isn't an object. They are skipped one by one without
  // ending the read.
  const auto states =
      web_source_states(status(R"([{"name":"A","flag":true},{"name":"B","flag":false},{"name":"C"},{"name":"D","flag":1},"E"])"));
  ASSERT_EQ(states.size(), 2U);
  EXPECT_EQ(states[0].name, "A");
  EXPECT_TRUE(states[0].stalled);
  EXPECT_EQ(states[1].name, "B");
  EXPECT_FALSE(states[1].stalled);
}

TEST(DiskSizeText, MegabytesBelowOneGigabyte) {
  // 1023 is the last value shown in MB; from 1024 on it is divided by 1024, so 1536 gives 1.5.
  EXPECT_EQ(disk_size_text(1023), "1023 MB");
  EXPECT_EQ(disk_size_text(1024), "1.0 GB");
  EXPECT_EQ(disk_size_text(1536), "1.5 GB");
}

}  // namespace
}  // namespace corvalith::core
