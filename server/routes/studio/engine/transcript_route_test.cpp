// The transcript search and the speech model removal over the real server, on
// the data folder's own files.
#include "server/routes/studio/engine/transcript_route.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/time.hpp"
#include "base/utc_date.hpp"
#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

// The day's file mixes two accepted line forms, an object and a two-item array, with a line that
// isn't JSON and one stamped a minute ahead. Those last two are left out, and the others come back
// newest first although the file holds the older one first.
TEST_F(StudioRoutesTest, TheTranscriptListsTodaysMatchingLinesNewestFirst) {
  // One reading of the clock gives both the file's UTC day name and the stamps written in it.
  const auto now = base::now_unix_ms();
  std::filesystem::create_directories(dir_.path() / "transcripts");
  std::ofstream(dir_.path() / "transcripts" / (base::utc_date_text(now) + ".jsonl"))
      << R"({"at":)" << now - 3000 << R"(,"text":"Don't stop the catalog"})" << "\n"
      << "not a line\n"
      << "[" << now - 2000 << R"(,"the cat sat"])" << "\n"
      << R"({"at":)" << now + 60'000 << R"(,"text":"from a clock set ahead"})" << "\n";
  auto a = call("GET", "/transcript");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, (json::Value::array({json::Value{{"at", now - 2000}, {"text", "the cat sat"}},
                                         json::Value{{"at", now - 3000}, {"text", "Don't stop the catalog"}}})));
  // Neither case nor the apostrophe matters, so DONT finds Don't; the plus sign stands for a space
  // between two words.
  a = call("GET", "/transcript?q=DONT+stop");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.size(), 1U) << a.text;
  // The older line holds the letters cat inside catalog, so a plain substring search would give
  // two hits here.
  a = call("GET", "/transcript?q=cat");
  ASSERT_EQ(a.body.size(), 1U) << "a word is never found inside another: " << a.text;
  EXPECT_EQ(a.body[0]["text"], "the cat sat");
  // The matching line is 2000 ms old and since is 1000 ms before now, so the word fits but the
  // time rules it out.
  a = call("GET", "/transcript?q=cat&since=" + std::to_string(now - 1000));
  EXPECT_EQ(a.body, json::Value::array()) << a.text;
}

// 200 characters pass and 201 don't; a since ten minutes ahead is refused as well. Limits on
// readable values come back as JSON errors, while a value that can't be read, or is given twice,
// gets the query reader's plain text.
TEST_F(StudioRoutesTest, ATranscriptSearchOffItsLimitsIsRefused) {
  struct Case {
    std::string query;
    int status;
    std::string message;  // empty: the query reader's plain text
  };
  const Case cases[] = {
      {"?q=" + std::string(200, 'a'), 200, ""},
      {"?q=" + std::string(201, 'a'), 400, "q: 200 characters at most."},
      {"?since=" + std::to_string(base::now_unix_ms() + 600'000), 400, "since: not in the future."},
      {"?since=yesterday", 400, ""},
      {"?since=1&since=2", 400, ""},
  };
  for (const auto& c : cases) {
    const auto a = call("GET", "/transcript" + c.query);
    EXPECT_EQ(a.status, c.status) << c.query << " " << a.text;
    if (c.status == 200) continue;
    if (c.message.empty()) {
      EXPECT_TRUE(a.text.starts_with("Failed to deserialize query string: ")) << c.query << " " << a.text;
    } else {
      EXPECT_EQ(code(a), "invalid") << c.query;
      EXPECT_EQ(message(a), c.message) << c.query;
    }
  }
}

// The file's content doesn't matter: the test looks at its disappearance and at the state reported
// afterwards.
TEST_F(StudioRoutesTest, DeletingASpeechModelTakesItsFileAndAnswersBothModels) {
  const auto file = dir_.path() / "models" / "ggml-base-q5_1.bin";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "model";
  auto a = call("DELETE", "/speech/models/base");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(a.body[0]["state"], "missing") << a.text;
  EXPECT_EQ(a.body.size(), 2U);
  // No file was written for this model, and deleting it still succeeds.
  a = call("DELETE", "/speech/models/small");
  EXPECT_EQ(a.status, 200) << "a model never downloaded: " << a.text;
  // Model names are matched by case, so Base isn't base.
  a = call("DELETE", "/speech/models/Base");
  EXPECT_EQ(a.status, 404) << a.text;
  EXPECT_EQ(code(a), "speech_model_not_found");
  EXPECT_EQ(message(a), "There's no speech model by that name.");
  EXPECT_EQ(a.body["error"]["hint"], "Pick Fast or Better for Hindi.");
}

}  // namespace
}  // namespace corvalith::server
