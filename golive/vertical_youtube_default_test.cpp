/*
 * Checks that a missing entry is added, a saved one is kept with its changes, and ids are matched
 * by exact case.
 */
#include "golive/vertical_youtube_default.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

DestinationConfig default_vertical() {
  for (const auto& d : go_live_config_default().destinations) {
    if (d.id == "youtube_vertical") return d;
  }
  return {};
}

TEST(VerticalYoutubeDefaultTest, AddsTheDefaultEntryOnlyWhereNoneIsSaved) {
  GoLiveConfig empty;
  EXPECT_EQ(ensure_vertical_youtube_destination(empty).destinations, std::vector<DestinationConfig>{default_vertical()});

  GoLiveConfig changed;
  changed.destinations.push_back(default_vertical());
  // This differs from the default, so overwriting the saved entry would fail the comparison.
  changed.destinations[0].enabled = true;
  EXPECT_EQ(ensure_vertical_youtube_destination(changed), changed);

  GoLiveConfig other_case;
  // The capitals make this another id, so it stays first and the default follows it.
  other_case.destinations.push_back(DestinationConfig{.id = "YouTube_Vertical"});
  const auto out = ensure_vertical_youtube_destination(other_case);
  ASSERT_EQ(out.destinations.size(), 2u);
  EXPECT_EQ(out.destinations[1], default_vertical());
}

}  // namespace
}  // namespace corvalith::golive
