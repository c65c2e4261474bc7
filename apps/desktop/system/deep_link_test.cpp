/*
 * Pins down which texts count as links, how repeats and the cap on remembered links behave, how a
 * link is encoded for the page, and when a waiting link is emptied. The repeat filter gets its
 * times from the tests, so the 2 s window is checked without waiting.
 */
#include "apps/desktop/system/deep_link.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

TEST(DeepLink, OnlyShortAsciiLinksOfTheSchemeWithoutControlsOrBackslashes) {
  struct Case {
    std::string text;
    bool want;
  };
  // The scheme alone is 12 bytes, the shortest text accepted; 500 more reach the upper limit of
  // 512 and 501 pass it.
  const Case kCases[] = {
      {"corvalith://", true},
      {"CORVALITH://store/install?id=1", true},
      {"Corvalith://x", true},
      {"corvalith:/x", false},
      {"corvalith:x//", false},
      {"corvalith://a\\b", false},
      {"corvalith://caf\xc3\xa9", false},
      {"corvalith://a\tb", false},
      {"corvalith://a\x7f", false},
      {"https://example.com/", false},
      {"corvalith://" + std::string(500, 'a'), true},  // 512 bytes
      {"corvalith://" + std::string(501, 'a'), false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_deep_link(c.text), c.want) << c.text;
}

TEST(DeepLink, TheFirstLinkOfTheArgumentsCounts) {
  // Options before the link are passed over, and the second link is ignored.
  EXPECT_EQ(first_deep_link({"--minimized", "corvalith://one", "corvalith://two"}), "corvalith://one");
  EXPECT_EQ(first_deep_link({"--safe-mode", "corvalith:/bad"}), std::nullopt);
}

TEST(DeepLink, ARepeatWithinTwoSecondsOfTheFirstDeliveryIsDropped) {
  RecentLinks recent;
  const auto t0 = RecentLinks::Clock::time_point{} + std::chrono::hours(1);
  using std::chrono::milliseconds;
  EXPECT_TRUE(recent.note("corvalith://a", t0));
  EXPECT_FALSE(recent.note("corvalith://a", t0 + milliseconds(1000)));
  // Still 100 ms inside the window opened at t0. Had the repeat at 1000 ms restarted it, the
  // delivery at 2000 ms below would be refused.
  EXPECT_FALSE(recent.note("corvalith://a", t0 + milliseconds(1900)));
  EXPECT_TRUE(recent.note("corvalith://b", t0 + milliseconds(1900)));  // another link passes
  // The window counts from the first delivery, not the last repeat.
  EXPECT_TRUE(recent.note("corvalith://a", t0 + milliseconds(2000)));
  EXPECT_FALSE(recent.note("not a link", t0));
}

TEST(DeepLink, The33rdLinkForgetsTheOldest) {
  RecentLinks recent;
  const auto t0 = RecentLinks::Clock::time_point{} + std::chrono::hours(1);
  // All share one time, so none expires and only the cap of 32 can push one out: the 33rd link,
  // "32", drops "0".
  for (int i = 0; i < 33; ++i) ASSERT_TRUE(recent.note("corvalith://" + std::to_string(i), t0));
  // Noting "0" again drops "1" in turn, which leaves "32" in the list for the next check.
  EXPECT_TRUE(recent.note("corvalith://0", t0));   // forgotten, so delivered again
  EXPECT_FALSE(recent.note("corvalith://32", t0));  // still remembered
}

TEST(DeepLink, TheRouteEncodesEveryByteButTheUnreservedOnes) {
  // The slashes, the space and the query signs are encoded, while "~_.-" at the end comes through
  // as it is.
  EXPECT_EQ(deep_link_route("corvalith://x/a b?c=1&d=~_.-"), "#/store?link=corvalith%3A%2F%2Fx%2Fa%20b%3Fc%3D1%26d%3D~_.-");
  // The apostrophe needs no escape inside the double-quoted JSON string; the double quote gets a
  // backslash.
  EXPECT_EQ(deep_link_event_script("corvalith://x'\""),
            "window.dispatchEvent(new CustomEvent('corvalith:deeplink', { detail: {\"uri\":\"corvalith://x'\\\"\"} }))");
}

TEST(DeepLink, APendingLinkIsClearedOnlyWhenItIsStillTheSame) {
  PendingDeepLink pending;
  pending.set("corvalith://a");
  // Clearing by another link's text must leave the waiting one in place.
  pending.clear_if("corvalith://b");
  EXPECT_EQ(pending.get(), "corvalith://a");
  pending.clear_if("corvalith://a");
  EXPECT_EQ(pending.get(), std::nullopt);
}

}  // namespace
}  // namespace corvalith::desktop
