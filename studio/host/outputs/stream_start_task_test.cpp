#include "studio/host/outputs/stream_start_task.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace corvalith::studio {
namespace {

TEST(StreamStartTask, ALiveStreamTakesOnlyAWholePartOfTheCanvasRate) {
  const std::string refused = "While live, the frame rate can only go to a whole part of the canvas's (60 \u2192 30).";
  struct Case {
    std::uint32_t canvas, wanted;
    std::optional<std::uint32_t> divisor;
  };
  const Case cases[] = {{60, 30, 2}, {60, 20, 3}, {60, 25, std::nullopt}, {60, 90, 1}, {60, 0, 60}, {30, 30, 1}};
  for (const auto& c : cases) {
    const auto got = live_rate_divisor(c.canvas, c.wanted);
    if (c.divisor) {
      EXPECT_EQ(got, *c.divisor) << c.canvas << " " << c.wanted;
    } else {
      EXPECT_EQ(got.error(), refused) << c.canvas << " " << c.wanted;
    }
  }
}

TEST(StreamStartTask, NoStudioNoStreamAndNothingKept) {
  StudioState state;
  auto started = start_stream(state, {.server = "rtmp://127.0.0.1/live", .key = "k"});
  EXPECT_EQ(started.error(), "Start the Studio first.");
  EXPECT_FALSE(state.stream_output);
  EXPECT_FALSE(state.stream_profile);
}

}  // namespace
}  // namespace corvalith::studio
