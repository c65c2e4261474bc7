/*
 * Runs the real link against a test helper executable whose behaviour is chosen through
 * environment variables. The tests cover a normal start, state, failed starts, late or unusable
 * audio, and a helper that goes silent. Real time budgets apply, so the checks leave room for a
 * loaded machine.
 */
#include "vsthost/helper_link.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace corvalith::vsthost {
namespace {

// The variables must be set before the start, because the child receives its environment when
// spawned.
std::expected<std::unique_ptr<Helper>, std::string> start(const char* mode, std::optional<VstState> state = {}) {
  ::setenv("GAIN_HELPER_MODE", mode, 1);
  ::setenv("GAIN_HELPER_LATENCY", "64", 1);
  return start_helper(CORVALITH_VST_TEST_HELPER, "/plugins/gain.vst3", "cid-1", 48'000, state);
}

TEST(HelperLink, AReadyHelperRunsItsKnownGainAndReportsLatencyAndName) {
  auto h = start("");
  ASSERT_TRUE(h) << h.error();
  EXPECT_EQ((*h)->latency(), 64U);
  EXPECT_EQ((*h)->name(), "Known Gain (/plugins/gain.vst3)");
  // Under a loaded machine a block may miss its 8 ms; a late one leaves the block as it was.
  std::vector<float> l;
  std::vector<float> r;
  bool processed = false;
  for (int attempt = 0; attempt < 50 && !processed; ++attempt) {
    // Refilled for each try, so the results below come from exactly one pass: 0.8 halves to 0.4
    // and -0.4 to -0.2.
    l.assign(1024, 0.8F);
    r.assign(1024, -0.4F);
    processed = (*h)->process_block(l, r);
    if (!processed) {
      EXPECT_EQ(l[0], 0.8F);
    }
  }
  ASSERT_TRUE(processed);
  EXPECT_EQ(l[0], 0.4F);
  EXPECT_EQ(r[1023], -0.2F);
}

TEST(HelperLink, AStateIsRestoredAtStartFetchedBackAndClearsTheChangedMark) {
  const VstState saved{{1, 2, 3}, {4}};
  auto h = start("", saved);
  ASSERT_TRUE(h) << h.error();
  std::vector<float> l(8, 0);
  std::vector<float> r(8, 0);
  (void)(*h)->process_block(l, r);  // the Changed after the restore arrives meanwhile
  EXPECT_TRUE((*h)->changed());
  // The same call that returns the state clears the mark checked next.
  EXPECT_EQ((*h)->get_state(), saved);
  EXPECT_FALSE((*h)->changed());
  EXPECT_TRUE((*h)->show_editor(true));
}

TEST(HelperLink, StartFailuresCarryTheirReasons) {
  struct Case {
    const char* mode;
    const char* want;
  };
  // The first two fail while waiting for `Ready`: one closes the pipe, the other sends an `Error`.
  // The third gets ready and then refuses the state.
  const Case cases[] = {{"exit", "the VST plugin stopped (it crashed)"},
                        {"error", "the plugin isn't a VST"},
                        {"refuse_state", "the state is from another plugin"}};
  for (const Case& c : cases) {
    auto h = start(c.mode, VstState{{1}, {}});
    ASSERT_FALSE(h) << c.mode;
    EXPECT_EQ(h.error(), c.want);
  }
  EXPECT_EQ(start_helper("/nowhere/corvalith-vst", "p", "c", 48'000, {}).error(),
            "the VST helper didn't start: No such file or directory");
  // The byte 0xff occurs in no UTF-8 text, so this is refused before any process starts.
  EXPECT_EQ(start_helper(CORVALITH_VST_TEST_HELPER, "\xff", "c", 48'000, {}).error(), "the plugin's path isn't text");
}

TEST(HelperLink, LateAnswersAndNaNsLeaveTheBlockButLateAnswersNeverMakeItSilent) {
  // Far past the 8 ms budget: a waiter woken late under load takes what has arrived by then.
  auto late = start("late_ms=200");
  ASSERT_TRUE(late);
  std::vector<float> l(64, 0.5F);
  std::vector<float> r(64, 0.5F);
  // Five waits of 8 ms take about 40 ms, far below the two seconds of silence that kill a helper.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE((*late)->process_block(l, r));
  EXPECT_EQ(l[0], 0.5F);
  EXPECT_FALSE((*late)->dead());

  auto nan = start("nan");
  ASSERT_TRUE(nan);
  EXPECT_FALSE((*nan)->process_block(l, r));
  EXPECT_EQ(l[0], 0.5F);
}

TEST(HelperLink, AHelperThatStopsAnsweringIsKilledAfterTwoSecondsOfLateBlocks) {
  auto h = start("silent");
  ASSERT_TRUE(h);
  std::vector<float> l(64, 0.5F);
  std::vector<float> r(64, 0.5F);
  const auto began = std::chrono::steady_clock::now();
  // The five-second cap ends the loop if the helper is never declared dead.
  while (!(*h)->dead() && std::chrono::steady_clock::now() - began < std::chrono::seconds(5)) {
    EXPECT_FALSE((*h)->process_block(l, r));
  }
  EXPECT_EQ((*h)->dead(), std::optional<std::string>(kHelperSilent));
  // Holds because `began` is taken before the first late block starts the silence clock.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  // Two seconds of 8 ms waits make about 250 late blocks, so 100 allows for slow waking.
  EXPECT_GT((*h)->late(), 100U);
}

}  // namespace
}  // namespace corvalith::vsthost
