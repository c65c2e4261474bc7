/*
 * Checks asks_again on both sides of its limit, with offsets from one time point, so the test
 * never waits.
 */
#include "apps/desktop/start/quit_signals.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

TEST(QuitSignals, ASecondSignalWithinASecondIsTheSameRequest) {
  const auto first = std::chrono::steady_clock::now();
  struct Case {
    std::chrono::milliseconds after;
    bool again;
  };
  // 999 ms is still the same request; 1000 ms, the limit itself, asks again.
  constexpr Case kCases[] = {{0ms, false}, {999ms, false}, {1000ms, true}, {30s, true}};
  for (const auto& c : kCases) EXPECT_EQ(asks_again(first, first + c.after), c.again) << c.after.count();
}

}  // namespace
}  // namespace corvalith::desktop
