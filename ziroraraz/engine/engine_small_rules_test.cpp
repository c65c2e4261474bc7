/*
 * Pins the small rules with worked cases: reopen counts and their order, the preview's floor and
 * zero wait, and ducking ids mapped to a new graph.
 */
#include "ziroraraz/engine/engine_small_rules.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

using namespace std::chrono_literals;

TEST(ReopenHistory, RepeatsMoveToTheEndAndEightAreKept) {
  std::vector<ReopenRecord> h;
  note_reopened_source(h, "Cam");
  note_reopened_source(h, "");
  note_reopened_source(h, "Cam");
  EXPECT_EQ(h, (std::vector<ReopenRecord>{{"a source", 1}, {"Cam", 2}}));
  for (int i = 0; i < 10; ++i) note_reopened_source(h, "s" + std::to_string(i));
  ASSERT_EQ(h.size(), 8U);
  // Twelve names went in, so the four oldest fell out: "a source", "Cam", "s0" and "s1".
  EXPECT_EQ(h.front().name, "s2");
}

TEST(PreviewWait, FloorAndElapsed) {
  EXPECT_EQ(preview_wait(true, 16ms, 10ms), 90ms);
  EXPECT_EQ(preview_wait(false, 16ms, 10ms), 6ms);
  EXPECT_EQ(preview_wait(false, 16ms, 20ms), 0ns);
}

TEST(CarryDucking, MappedIdsOfTheNewGraphOnly) {
  const auto plus = [](SourceId id) { return id + 100; };
  const DuckingSetup s{{1, 2}, {2, 3, 9}, 12};
  // Source 2 is both voice and music and stays a voice; 9 maps to 109, which the graph lacks.
  EXPECT_EQ(carry_ducking(s, plus, {101, 102, 103}), (DuckingSetup{{101, 102}, {103}, 12}));
  EXPECT_FALSE(carry_ducking(s, plus, {101, 102}));  // no music left
  EXPECT_FALSE(carry_ducking(std::nullopt, plus, {101}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
