/*
 * Checks the age limit and the count limit of the remembered texts, passing made-up times instead
 * of reading a clock.
 */
#include "core/speech/spoken_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

// The list is process-wide: each test works far after the others' times, so
// their texts have aged out.
constexpr std::int64_t kHour = 3'600'000;

TEST(SpokenTexts, ACommandReadAloudCountsForThreeMinutes) {
  const std::int64_t t0 = 10 * kHour;
  const std::vector<std::string> scenes = {"Gaming", "Chat"};
  // One sentence gives two commands, the scene switch and brb, and "gaming" finds the scene
  // "Gaming" despite its case.
  remember_spoken_text("Thanks for the raid! Now switch to gaming and brb", t0);
  EXPECT_TRUE(command_matches_spoken_text(voice::Brb{}, scenes, t0 + kSpokenTextKeepMs));
  EXPECT_TRUE(command_matches_spoken_text(voice::Scene{"Gaming"}, scenes, t0 + 1));
  EXPECT_FALSE(command_matches_spoken_text(voice::Scene{"Chat"}, scenes, t0 + 1));
  EXPECT_FALSE(command_matches_spoken_text(voice::Back{}, scenes, t0 + 1));
  EXPECT_FALSE(command_matches_spoken_text(voice::Brb{}, scenes, t0 + kSpokenTextKeepMs + 1));
  EXPECT_FALSE(command_matches_spoken_text(voice::Scene{"Gaming"}, {}, t0 + 1)) << "no scenes, no switch";
}

TEST(SpokenTexts, OnlyTheLatestFiftyAreKept) {
  const std::int64_t t0 = 20 * kHour;
  remember_spoken_text("start recording", t0);
  for (int i = 0; i < 9; ++i) remember_spoken_text("hello " + std::to_string(i), t0 + i);
  // Together 1 + 9 + 50 = 60 texts are added and the last 50 stay, so "i am back" is the oldest
  // one kept. All times lie within 100 ms, so only the count can drop a text.
  for (int i = 0; i < 50; ++i) remember_spoken_text(i == 0 ? "i am back" : "chat " + std::to_string(i), t0 + 10 + i);
  EXPECT_FALSE(command_matches_spoken_text(voice::RecordOn{}, {}, t0 + 100)) << "the 60th text ago was dropped";
  EXPECT_TRUE(command_matches_spoken_text(voice::Back{}, {}, t0 + 100)) << "the 50th text ago stays";
}

}  // namespace
}  // namespace corvalith::core
