/*
 * Checks pruning against real files in a temporary folder, at a fixed time and by file name alone.
 */
#include "engine/transcripts/transcripts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(Transcripts, OlderThan31DaysArePruned) {
  store::testing::TempFolder dir;
  // The last three names would be old enough or undated, but a month without its zero, another
  // extension or no date keeps them from being deleted.
  for (const char* name : {"2026-02-27.jsonl", "2026-02-28.jsonl", "2026-03-30.jsonl", "2026-2-27.jsonl",
                           "2026-02-27.json", "notes.txt"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  // Noon UTC on March 31 less 31 days is noon on February 28, so that day's file is on the cutoff
  // and stays.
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
