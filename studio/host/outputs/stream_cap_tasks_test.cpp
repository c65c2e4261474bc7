#include "studio/host/outputs/stream_cap_tasks.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(StreamCapTasks, WithoutAStudioTheCapAndThePercentageAreKeptForTheNextStarts) {
  StudioState state;
  const StreamCap cap{4500, 2, true, false};
  ASSERT_TRUE(apply_stream_cap(state, cap));
  EXPECT_EQ(state.stream_adjustments, cap);
  ASSERT_TRUE(apply_stream_cap(state, cap));  // the same cap changes nothing
  ASSERT_TRUE(apply_stream_cap(state, std::nullopt));
  EXPECT_FALSE(state.stream_adjustments);

  set_stream_bitrate(state, 40);
  EXPECT_TRUE(state.auto_quality_on);
  EXPECT_EQ(state.auto_quality_pct, 40);
  set_stream_bitrate(state, 100);
  EXPECT_FALSE(state.auto_quality_on);
  EXPECT_EQ(state.auto_quality_pct, 100);
}

TEST(StreamCapTasks, TheMainStreamsBitrateUnderTheCapAndAutoQuality) {
  struct Case {
    std::optional<std::uint32_t> settings_kbps;  // none: no settings held
    std::optional<std::uint32_t> cap_kbps;
    std::uint8_t pct;
    std::uint32_t want;
  };
  const std::vector<Case> cases{
      {{}, {}, 100, 6000},      {{}, {}, 50, 3000},        {6000, 4500, 100, 4500}, {6000, 4500, 50, 2250},
      {3000, 4500, 200, 3000},  {4000, {}, 5, 400},        {2000, {}, 10, 300},     {6000, std::nullopt, 99, 5940},
  };
  for (const auto& c : cases) {
    StudioState state;
    if (c.settings_kbps) {
      state.settings = studio_settings_default();
      state.settings->video_kbps = *c.settings_kbps;
    }
    if (c.cap_kbps) state.stream_adjustments = StreamCap{c.cap_kbps, 0, false, false};
    EXPECT_EQ(set_stream_bitrate(state, c.pct).main, c.want) << int(c.pct);
  }
}

TEST(StreamCapTasks, TheVerticalAndLighterStreamsFollowTheUncappedBitrate) {
  struct Case {
    std::uint8_t pct;
    StreamBitrates want;
  };
  const std::vector<Case> cases{
      {50, {2000, 3000, 1500}},
      {5, {400, 600, 300}},  // held at 10 %, and never under 300
      {100, {4000, 6000, 3000}},
  };
  for (const auto& c : cases) {
    StudioState state;
    state.settings = studio_settings_default();
    state.settings->video_kbps = 6000;
    state.stream_adjustments = StreamCap{4000, 0, false, false};
    EXPECT_EQ(set_stream_bitrate(state, c.pct), c.want) << int(c.pct);
  }
}

}  // namespace
}  // namespace corvalith::studio
