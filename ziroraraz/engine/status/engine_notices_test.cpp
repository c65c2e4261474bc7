/*
 * Checks how the engine's list replaces and limits its notices, the microphone texts, and the age
 * filter for source notices, all on plain values without an engine state.
 */
#include "ziroraraz/engine/status/engine_notices.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

TEST(EngineNotices, ANewerNoticeOfAKindReplacesTheOlderAndEightAreKept) {
  std::vector<EngineNotice> list;
  // Ten different kinds go into a list of eight, so t0 and t1 are pushed out.
  for (int i = 0; i < 10; ++i) post_engine_notice(list, {"t" + std::to_string(i), "", "k" + std::to_string(i)});
  ASSERT_EQ(list.size(), kMostEngineNotices);
  EXPECT_EQ(list.front().title, "t2") << "the oldest go first";
  // The old k5 is removed before the append, so the list goes from 8 to 7 and back to 8, and the
  // limit has nothing to drop.
  post_engine_notice(list, {"again", "", "k5"});
  ASSERT_EQ(list.size(), kMostEngineNotices);
  EXPECT_EQ(std::ranges::count_if(list, [](const auto& n) { return n.kind == "k5"; }), 1);
  EXPECT_EQ(list.back().title, "again");
  EXPECT_EQ(list.front().title, "t2") << "replacing one of a kind drops nothing else";
}

TEST(EngineNotices, MicrophoneTexts) {
  const auto out = mic_notice("", false, 0);
  EXPECT_EQ(out.title, "Mic disconnected: A microphone");
  EXPECT_EQ(out.body, "Corvalith is trying to open it again. If it stays out, check the cable or the USB hub.");
  EXPECT_EQ(out.kind, "mic-link");
  const auto back = mic_notice("USB Mic", true, 12'340'000'000);
  EXPECT_EQ(back.title, "Mic reconnected: USB Mic");
  EXPECT_EQ(back.body, "It was out for 12.3 s.");
  EXPECT_EQ(mic_notice("m", true, 40'000'000).body, "It was out for 0.0 s.");
  EXPECT_EQ(back.kind, out.kind) << "the reconnect replaces the disconnect";
}

TEST(EngineNotices, RecentOnesSortedByTextThenKind) {
  const std::vector<SourceNotice> notices{{"b", 2, 100}, {"b", 1, 100}, {"a", 2, 10}, {"c", 1, 2000}};
  EXPECT_TRUE(recent_notices(notices, 1000, 0).empty());
  using P = std::pair<std::string, std::uint8_t>;
  // At 1000 the ages are 900 for both b, 990 for a and 0 for c; those below 901 stay.
  EXPECT_EQ(recent_notices(notices, 1000, 901), (std::vector<P>{{"b", 1}, {"b", 2}, {"c", 1}}))
      << "990 ns old is too old; one raised ahead of now is 0 old";
}

}  // namespace
}  // namespace corvalith::ziroraraz
