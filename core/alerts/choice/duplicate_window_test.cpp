/*
 * Exercises the duplicate check with hand-picked clock values, covering both kinds of key, the
 * exact edges of the window, eviction by count and times at the ends of the integer range. Each
 * test owns its window, and the calls within a test build on one another.
 */
#include "core/alerts/choice/duplicate_window.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

Event with_source(std::string id, Platform p = Platform::Twitch) {
  Event e;
  e.platform = p;
  e.source_id = std::move(id);
  e.kind = kind::Follow{actor_with_name(p, "Ann")};
  return e;
}

// No source id: keyed by a fingerprint of the content and the second it happened.
Event without_source(std::string text) {
  Event e;
  e.kind = kind::ChatMessage{actor_with_name(Platform::Kick, "Bo"), content_from_text(text), std::nullopt, false};
  return e;
}

TEST(DuplicateWindow, RepeatsWithinTheWindowAreDropped) {
  DuplicateWindow w{.window_ms = 60'000, .capacity = 100};
  EXPECT_TRUE(first_sighting(w, with_source("a"), 1000));
  EXPECT_FALSE(first_sighting(w, with_source("a"), 2000));
  EXPECT_TRUE(first_sighting(w, with_source("a", Platform::Youtube), 2000));
  // Exactly the window later is still a repeat; a millisecond more and it is new.
  EXPECT_FALSE(first_sighting(w, with_source("a"), 61'000));
  EXPECT_TRUE(first_sighting(w, with_source("a"), 61'001));
}

TEST(DuplicateWindow, FingerprintsAreTrustedForTenSeconds) {
  DuplicateWindow w{.window_ms = 60'000, .capacity = 100};
  const Event e = without_source("hi");
  EXPECT_TRUE(first_sighting(w, e, 0));
  EXPECT_FALSE(first_sighting(w, e, 9'999));
  // Still inside the 60-second window, but past the ten seconds granted to a fingerprint.
  EXPECT_TRUE(first_sighting(w, e, 10'001));
  EXPECT_TRUE(first_sighting(w, without_source("other"), 10'001));
}

TEST(DuplicateWindow, CapacityAndNoExtensionByRepeats) {
  DuplicateWindow small{.window_ms = 60'000, .capacity = 2};
  EXPECT_TRUE(first_sighting(small, with_source("1"), 0));
  EXPECT_TRUE(first_sighting(small, with_source("2"), 0));
  EXPECT_TRUE(first_sighting(small, with_source("3"), 0));
  // Recording "3" pushed out "1", so "1" is new again and in turn pushes out "2"; "3" is still
  // remembered.
  EXPECT_TRUE(first_sighting(small, with_source("1"), 0));
  EXPECT_FALSE(first_sighting(small, with_source("3"), 0));
  EXPECT_LE(small.seen.size(), 2u);

  DuplicateWindow w{.window_ms = 1000, .capacity = 100};
  EXPECT_TRUE(first_sighting(w, with_source("x"), 0));
  EXPECT_FALSE(first_sighting(w, with_source("x"), 500));
  EXPECT_FALSE(first_sighting(w, with_source("x"), 1000));
  // The age counts from 0, not from the repeats at 500 and 1000, so 1001 exceeds the window.
  EXPECT_TRUE(first_sighting(w, with_source("x"), 1001));
}

TEST(DuplicateWindow, ExtremeTimesDoNotWrap) {
  DuplicateWindow w{.window_ms = 1000, .capacity = 10};
  EXPECT_TRUE(first_sighting(w, with_source("x"), INT64_MIN));
  // The difference saturates at INT64_MAX and the old entry expires; wrapped arithmetic would give
  // -1 and report a repeat.
  EXPECT_TRUE(first_sighting(w, with_source("x"), INT64_MAX));
  EXPECT_FALSE(first_sighting(w, with_source("x"), INT64_MAX));
  EXPECT_EQ(w.order.size(), 1u);
}

}  // namespace
}  // namespace corvalith::core
