/*
 * Checks the session note's JSON text, what the reader accepts and refuses, and the start-up path
 * from a left file to the parked record. The reading cases go through json::from_text directly, so
 * they pin exact error texts; the last test uses real files and captures the log.
 */
#include "studio/session/session_note.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

TEST(SessionNote, WrittenFormKeepsEveryMember) {
  // Empty lists are written as [] and not left out, although reading would accept their absence.
  EXPECT_EQ(session_note_text(Recovered{true, false, true, {}, {}}), R"({
  "record": true,
  "replay": false,
  "live": true,
  "again": [],
  "failed": []
})");
}

TEST(SessionNote, ReadingRules) {
  struct Case {
    std::string_view text;
    std::optional<Recovered> want;
    // Compared only when `want` is empty, so the cases that read leave it out.
    std::string_view error = "";
  };
  // Unknown members such as "extra" are ignored, and an array fills the members in declared order,
  // so three values are enough when the two lists have defaults. A default covers an absent member
  // only: an explicit null for "again" is refused. Columns point at the end of the offending part,
  // as in the missing "live", reported at the closing brace in column 30.
  const Case cases[] = {
      {R"({"record":true,"replay":false,"live":true})", Recovered{true, false, true, {}, {}}},
      {R"({"record":false,"replay":true,"live":false,"again":["a"],"failed":["b"],"extra":1})",
       Recovered{false, true, false, {"a"}, {"b"}}},
      {R"([true,true,true])", Recovered{true, true, true, {}, {}}},
      {R"({"record":true,"replay":false,"live":"true"})", std::nullopt,
       "invalid type: string \"true\", expected a boolean at line 1 column 43"},
      {R"({"record":true,"replay":false})", std::nullopt, "missing field `live` at line 1 column 30"},
      {R"({"record":true,"replay":false,"live":true,"again":null})", std::nullopt,
       "invalid type: null, expected a sequence at line 1 column 54"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<Recovered>(c.text);
    if (c.want) {
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(json::to_text(got.error()), c.error);
    }
  }
}

TEST(SessionNote, LeftNoteIsParkedOnceAndRemovedWithItsBak) {
  store::testing::TempFolder dir;
  const auto path = session_note_path(dir.path());
  std::filesystem::create_directories(path.parent_path());
  // An empty main file next to a good copy forces the fallback, so the record parked below can
  // only have come from the ".bak" file.
  store::testing::write_plain(path, "");
  store::testing::write_plain(path.string() + ".bak", R"({"record":true,"replay":false,"live":false})");
  base::testing::LogCapture log;
  RecoverySlot slot;
  take_left_session_note(dir.path(), slot);
  EXPECT_TRUE(log.contains("JSON file is empty"));
  EXPECT_TRUE(log.contains("loaded JSON fallback from .bak"));
  EXPECT_TRUE(log.contains("Corvalith didn't close normally last time; the next Start puts the Studio back"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".bak"));
  EXPECT_EQ(slot.take(), (Recovered{true, false, false, {}, {}}));
  EXPECT_EQ(slot.take(), std::nullopt);  // only the first Studio start gets it

  // A broken note parks nothing and is removed all the same.
  store::testing::write_plain(path, R"({"record":1})");
  // The slot was emptied by the takes above, so getting nothing afterwards shows that the number
  // in place of a boolean wasn't parked.
  take_left_session_note(dir.path(), slot);
  EXPECT_EQ(slot.take(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace corvalith::studio
