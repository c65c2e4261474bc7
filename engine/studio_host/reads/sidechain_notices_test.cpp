/*
 * Tests reading, remembering and wording loops as plain functions, with no engine and nothing
 * published.
 */
#include "engine/studio_host/reads/sidechain_notices.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

// The text has to be valid JSON: the parse result is used without a check.
std::vector<SidechainCycle> reported(std::string_view text) {
  return reported_sidechain_cycles(*json::parse_value(text));
}

TEST(SidechainNotices, OnlyObjectsWithTwoTextsAreLoops) {
  const std::vector<SidechainCycle> two{{"A", "B"}, {"A", "B"}};
  EXPECT_EQ(reported(R"({"sidechain_cycles":[{"source":"A","key":"B"},{"source":"A","key":"B"}]})"), two)
      << "duplicates stay";
  // Only the last of the four elements has both texts. The first lacks the key, the second has a
  // number as its source and the third is a bare string.
  EXPECT_EQ(reported(R"({"sidechain_cycles":[{"source":"A"},{"source":1,"key":"B"},"A",{"source":"C","key":"D"}]})"),
            (std::vector<SidechainCycle>{{"C", "D"}}));
  // In turn: an object where the array belongs, no list at all, an array as the whole document,
  // and an element without a source.
  for (auto none : {R"({"sidechain_cycles":{"source":"A","key":"B"}})", R"({})", R"([{"source":"A","key":"B"}])",
                    R"({"sidechain_cycles":[{"key":"B"}]})"}) {
    EXPECT_TRUE(reported(none).empty()) << none;
  }
}

TEST(SidechainNotices, TheFirstLoopNotKnownIsToldAndTheReportReplacesTheKnown) {
  LockedValue<std::vector<SidechainCycle>> known;
  const SidechainCycle ab{"A", "B"}, ba{"B", "A"}, cd{"C", "D"};
  struct Step {
    std::vector<SidechainCycle> report;
    std::optional<SidechainCycle> told;
  };
  // The steps share one known list, so each is judged against the report before it. The empty
  // report at step 4 clears the list, which is why cd, known since step 0, is told again at step
  // 5.
  const Step steps[] = {
      {{ab, cd}, ab},   // two new: the first in order
      {{ab, cd}, std::nullopt},
      {{cd, ab}, std::nullopt},
      {{ba, cd}, ba},   // source and key are compared in order
      {{}, std::nullopt},
      {{cd}, cd},       // gone and back: told again
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // The call gets a copy of the report, so the same report can be compared with the known list
    // on the next line.
    EXPECT_EQ(remember_sidechain_cycles(known, steps[i].report), steps[i].told) << "step " << i;
    EXPECT_EQ(known.get(), steps[i].report) << "step " << i;
  }
}

TEST(SidechainNotices, ALoopOnItselfHasItsOwnWords) {
  const auto self = sidechain_cycle_notice({"Mic", "Mic"});
  EXPECT_EQ(self.message, "Sidechain loop on Mic was broken");
  EXPECT_EQ(self.detail,
            "Mic can't duck under itself. Its sidechain compressor gets silence until you pick another source.");
  // The order counts: only the first name, the source, is the one whose compressor is said to get
  // silence.
  const auto pair = sidechain_cycle_notice({"Music", "Mic"});
  EXPECT_EQ(pair.message, "Sidechain loop between Music and Mic was broken");
  EXPECT_EQ(pair.detail,
            "Music and Mic can't duck under each other. Music's sidechain compressor gets silence until you change one.");
  EXPECT_EQ(pair.level, NoticeLevel::Warn);
  EXPECT_EQ(pair.key, "sidechain-cycle");
}

}  // namespace
}  // namespace corvalith::engine
