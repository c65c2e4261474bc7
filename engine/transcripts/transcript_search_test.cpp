/*
 * Checks the transcript search on single lines first, then on folders of day files built in a
 * temporary directory. The folder tests pass a fixed `now`, so day boundaries and limits fall in
 * the same place on each run. Some lines are written by the fixture and some through
 * append_transcript_lines, which also shows how that function sorts lines into days and removes
 * old files.
 */
#include "engine/transcripts/transcript_search.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/moments/voice_commands.hpp"
#include "engine/transcripts/transcripts.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

constexpr std::int64_t kDay = 86'400'000;
// Noon leaves room for small offsets, such as the burst at -1000 to -751 ms, without crossing into
// another UTC day.
constexpr std::int64_t kNow = 1'774'958'400'000;  // 2026-03-31 12:00 UTC

class TranscriptSearchTest : public ::testing::Test {
 protected:
  // The file is chosen from `at` with the program's own naming function, so the line lands where
  // the search looks. The temporary stream closes at the end of the statement, which puts the line
  // in the file before the search reads it.
  void add_line(std::int64_t at, std::string_view text) {
    std::ofstream(dir_.path() / transcript_day_name(at), std::ios::app)
        << json::value_to_text(json::Value{{"at", at}, {"text", std::string(text)}}) << "\n";
  }
  // For text that isn't a valid line; `day_ms` only picks the file.
  void add_raw(std::int64_t day_ms, std::string_view raw) {
    std::ofstream(dir_.path() / transcript_day_name(day_ms), std::ios::app) << raw << "\n";
  }
  // A refused search is recorded as a failure and then read as an empty list, so the test can go
  // on.
  std::vector<TranscriptMatch> search(std::string_view q, std::optional<std::int64_t> since,
                                      std::optional<std::int64_t> live = std::nullopt) {
    auto r = search_transcript_folder(dir_.path(), TranscriptSearch{q, since, kNow, live});
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? *r : std::vector<TranscriptMatch>{};
  }
  // Gives "searched" for an accepted query, so one comparison covers both outcomes.
  std::string refusal(std::string_view q, std::optional<std::int64_t> since) {
    auto r = search_transcript_folder(dir_.path(), TranscriptSearch{q, since, kNow, std::nullopt});
    return r ? "searched" : to_text(r.error());
  }
  store::testing::TempFolder dir_;
};

TEST(TranscriptWords, ALineMatchesWhenItHoldsEveryQueryWordInsideTheWindow) {
  // Has its members in another order than the program writes them, and an unknown one, which must
  // not stop it from being read.
  const std::string line = R"({"text":"Raid incoming!","at":500,"extra":1})";
  struct Case {
    std::string_view query;
    std::int64_t since, until;
    bool match;
  };
  // The rows with an empty query test the bounds alone: 500 to 500 holds the line, while 501
  // onwards and up to 499 don't. "raids" shows that a word must match whole.
  const Case kCases[] = {{"raid", 0, 1000, true},     {"incoming RAID", 0, 1000, true}, {"raids", 0, 1000, false},
                         {"", 500, 500, true},        {"", 501, 1000, false},           {"", 0, 499, false},
                         {"raid raid", 0, 1000, true}};
  for (const auto& c : kCases) {
    EXPECT_EQ(transcript_line_match(line, core::command_words(c.query), c.since, c.until).has_value(), c.match)
        << c.query << " " << c.since << " " << c.until;
  }
  // The array form reads like the object form. The straight apostrophe in the query finds the
  // curly one, and the returned text keeps the curly one.
  EXPECT_EQ(transcript_line_match(R"( [7,"Don’t go"] )", core::command_words("don't"), 0, 10),
            (TranscriptMatch{"Don’t go", 7}));
  // Cut off, empty, followed by other text, without a text, with a doubled member, and with a time
  // given as a string. The times are 5 or 6, inside 0 to 10, so the window isn't what turns them
  // away.
  for (const char* broken : {R"({"at":5,"text":"x")", "", R"({"at":5,"text":"x"} y)", R"({"at":5})",
                             R"({"at":5,"at":6,"text":"x"})", R"({"at":"5","text":"x"})"}) {
    EXPECT_FALSE(transcript_line_match(broken, {}, 0, 10)) << broken;
  }
}

TEST_F(TranscriptSearchTest, QueryAndStartAreChecked) {
  EXPECT_EQ(refusal(std::string(200, 'q'), std::nullopt), "searched");
  // é takes two bytes in UTF-8, so this query is 200 characters in 201 bytes.
  EXPECT_EQ(refusal(std::string(199, 'q') + "é", std::nullopt), "searched");  // characters, not bytes
  EXPECT_EQ(refusal(std::string(201, 'q'), std::nullopt), "q: 200 characters at most.");
  EXPECT_EQ(refusal("", kNow + 1), "since: not in the future.");
  EXPECT_EQ(refusal("", kNow), "searched");
  auto none = search_transcript_folder(std::nullopt, TranscriptSearch{"raid", std::nullopt, kNow, std::nullopt});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// With no start and nothing live the window runs from kNow - kDay to kNow, both included: a line
// one millisecond outside either end is left out.
TEST_F(TranscriptSearchTest, NewestFirstWithinTheDefaultWindow) {
  add_line(kNow - kDay - 1, "too old");
  add_line(kNow - kDay, "a day ago");
  add_line(kNow - 10, "first today");
  add_line(kNow - 5, "second today");
  // An unreadable line must not cost the file its other matches.
  add_raw(kNow, "not json");
  add_line(kNow + 1, "from the future");
  auto texts = [](const std::vector<TranscriptMatch>& ms) {
    std::vector<std::string> out;
    for (const auto& m : ms) out.push_back(m.text);
    return out;
  };
  EXPECT_EQ(texts(search("", std::nullopt)), (std::vector<std::string>{"second today", "first today", "a day ago"}));
  // The live start of kNow - 6 takes the place of the last day, so "first today" at kNow - 10
  // falls before the window.
  EXPECT_EQ(texts(search("today", std::nullopt, kNow - 6)), (std::vector<std::string>{"second today"}));
  EXPECT_EQ(texts(search("ago", kNow - 3 * kDay)), (std::vector<std::string>{"a day ago"}));
}

TEST_F(TranscriptSearchTest, AppendedLinesGoToTheirDayAndOldDaysAreRemoved) {
  const auto folder = dir_.path() / "transcripts";  // made by the first append
  ASSERT_TRUE(append_transcript_lines(folder, std::vector<TranscriptLine>{{kNow - 40 * kDay, "long ago"}}));
  // Old files are judged by the newest line of each append, so the 40-day file, only 9 days behind
  // this line, outlives it; the third append removes it.
  ASSERT_TRUE(append_transcript_lines(folder, std::vector<TranscriptLine>{{kNow - 31 * kDay, "kept \"quoted\""}}));
  const std::vector<TranscriptLine> lines = {{kNow - kDay, "yesterday"}, {kNow - 2, "today one"}, {kNow - 1, "two"}};
  ASSERT_TRUE(append_transcript_lines(folder, lines));
  EXPECT_FALSE(std::filesystem::exists(folder / transcript_day_name(kNow - 40 * kDay)));
  EXPECT_TRUE(std::filesystem::exists(folder / transcript_day_name(kNow - 31 * kDay))) << "31 days back stays";
  std::ifstream today(folder / transcript_day_name(kNow));
  std::stringstream text;
  text << today.rdbuf();
  EXPECT_EQ(text.str(), "{\"at\":" + std::to_string(kNow - 2) +
                            ",\"text\":\"today one\"}\n{\"at\":" + std::to_string(kNow - 1) + ",\"text\":\"two\"}\n");
  // Four lines are left: the three new ones and the one from 31 days back, which the extra day
  // file brings in.
  auto found = search_transcript_folder(folder, TranscriptSearch{"", kNow - 40 * kDay, kNow, std::nullopt});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 4U);
}

TEST_F(TranscriptSearchTest, ReadsAtMost32DayFilesAnd200Matches) {
  for (int d = 0; d < 40; ++d) add_line(kNow - d * kDay, "line of day " + std::to_string(d));
  auto days = search("", kNow - 60 * kDay);
  // Today and the 31 days before it make 32 files, though 40 exist and the start is 60 days back.
  ASSERT_EQ(days.size(), 32u);
  EXPECT_EQ(days.front().at, kNow);
  EXPECT_EQ(days.back().at, kNow - 31 * kDay);

  // Adds 250 lines to today's file. The newest 200 are i = 249 down to i = 50, so the last one
  // returned is at kNow - 950.
  for (int i = 0; i < 250; ++i) add_line(kNow - 1000 + i, "burst");
  auto burst = search("burst", std::nullopt);
  ASSERT_EQ(burst.size(), 200u);
  EXPECT_EQ(burst.front().at, kNow - 1000 + 249);
  EXPECT_EQ(burst.back().at, kNow - 1000 + 50);
}

}  // namespace
}  // namespace corvalith::engine
