/*
 * Compares the JSON text of empty, full and non-finite stream figures with what readers of the
 * status get.
 */
#include "golive/stream_stats.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

TEST(StreamStats, UnknownFiguresAreNullAndAFrameRateThatIsntFiniteToo) {
  // `kbps` is a plain integer, so it shows 0 where the optional members show null.
  EXPECT_EQ(json::value_to_text(stream_stats_to_json({})),
            R"({"fps":null,"height":null,"kbps":0,"keyframe_interval_ms":null,"video_codec":null,"width":null})");
  const StreamStats live{.kbps = 6000, .keyframe_interval_ms = 2000, .video_codec = VideoCodec::Hevc, .width = 1920,
                         .height = 1080, .fps = 59.94};
  EXPECT_EQ(json::value_to_text(stream_stats_to_json(live)),
            R"({"fps":59.94,"height":1080,"kbps":6000,"keyframe_interval_ms":2000,"video_codec":"hevc","width":1920})");
  // JSON has no number for infinity, so the frame rate must turn into null.
  EXPECT_TRUE(stream_stats_to_json({.fps = std::numeric_limits<double>::infinity()}).at("fps").is_null());
}

}  // namespace
}  // namespace corvalith::golive
