#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/helpers.hpp"
#include "engine/transcripts.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(Helpers, EncodeGroupOrder) {
  std::vector<std::string> groups = {"light", "x", "main", "vertical", "twitch_eb"};
  std::sort(groups.begin(), groups.end(), encode_group_before);
  EXPECT_EQ(groups, (std::vector<std::string>{"main", "vertical", "twitch_eb", "x", "light"}));
}

TEST(Helpers, NameOrderIgnoresCase) {
  EXPECT_TRUE(std::string_view("Beta") < std::string_view("alpha"));
  EXPECT_FALSE(name_before_ignoring_case("Beta", "alpha"));
  EXPECT_TRUE(name_before_ignoring_case("alpha", "Beta"));
  EXPECT_TRUE(name_before_ignoring_case("ab", "AbC"));
}

TEST(Transcripts, OlderThan31DaysArePruned) {
  store::testing::TempFolder dir;
  for (const char* name : {"2026-02-27.jsonl", "2026-02-28.jsonl", "2026-03-30.jsonl", "2026-2-27.jsonl",
                           "2026-02-27.json", "notes.txt"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  const std::int64_t march_31_2026_noon = 1'774'958'400'000;
  EXPECT_EQ(transcript_day_name(march_31_2026_noon - kTranscriptKeepMs), "2026-02-28.jsonl");
  EXPECT_EQ(prune_transcripts(dir.path(), march_31_2026_noon), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "2026-02-27.jsonl"));
  for (const char* kept : {"2026-02-28.jsonl", "2026-2-27.jsonl", "2026-02-27.json", "notes.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kept)) << kept;
  }
  EXPECT_EQ(prune_transcripts(dir.path() / "missing", march_31_2026_noon), 0u);
}

}  // namespace
}  // namespace corvalith::engine
