/*
 * Fixes the JSON form of the go-live view: one test takes a default view and checks its nulls,
 * defaults and full key list, another fills the optional parts, and the last converts the default
 * configuration.
 */
#include "engine/golive/golive_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(GoLiveView, WithNothingRunningEveryMemberIsThere) {
  const json::Value v = golive_view_to_json({});
  EXPECT_TRUE(v.at("ingest").is_null());
  EXPECT_EQ(v.at("obs").at("connected"), json::Value(false));
  EXPECT_TRUE(v.at("obs").at("vertical").is_null());
  EXPECT_EQ(v.at("destinations"), json::Value::array());
  EXPECT_EQ(v.at("encode_groups"), json::Value::array());
  EXPECT_TRUE(v.at("upload").is_null());
  // Comparing text also fixes the key order and the difference between a rate of 0 and figures not
  // known yet, which are null.
  EXPECT_EQ(json::value_to_text(v.at("stats")),
            R"({"fps":null,"height":null,"kbps":0,"keyframe_interval_ms":null,"video_codec":null,"width":null})");
  EXPECT_TRUE(v.at("cut").at("state").is_null());
  // A default `FfmpegState` reads as ready, so a view whose `ffmpeg` was never filled says so too.
  EXPECT_EQ(json::value_to_text(v.at("cut").at("ffmpeg")), R"({"state":"ready"})");
  EXPECT_EQ(v.at("cut").at("source"), json::Value("canvas"));
  EXPECT_EQ(v.at("advanced").at("port"), json::Value(1935));
  // The whole list is compared, so a key added to or dropped from the view fails here. Keys come
  // out sorted by name: `advanced` is first although `ingest` is written first.
  std::vector<std::string> keys;
  for (const auto& [key, value] : v.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"advanced", "aitum_ok", "auto_quality", "cut", "destinations",
                                            "encode_budget", "encode_groups", "ingest", "live", "main_failure",
                                            "main_reconnect", "obs", "protect", "stats", "upload", "vertical_live",
                                            "vertical_stats"}));
  EXPECT_TRUE(v.at("main_failure").is_null());
  EXPECT_TRUE(v.at("main_reconnect").is_null());
}

TEST(GoLiveView, ARunningCutAndAnUploadCheckAreWrittenInTheirForms) {
  GoLiveView view;
  view.ingest = "rtmp://127.0.0.1:1935/live";
  view.cut = {.source = golive::VerticalSource::Cut,
              .state = golive::CutState{golive::cut_state::Starting{}},
              .ffmpeg = ffmpeg_state::Downloading{0}};
  view.upload = golive::UploadMeasurement{.at = 3, .measured_by = "twitch"};
  const json::Value v = golive_view_to_json(view);
  EXPECT_EQ(v.at("ingest"), json::Value("rtmp://127.0.0.1:1935/live"));
  EXPECT_EQ(json::value_to_text(v.at("cut").at("state")), R"({"state":"starting"})");
  // Zero percent must still be written, not left out as if empty.
  EXPECT_EQ(json::value_to_text(v.at("cut").at("ffmpeg")), R"({"percent":0,"state":"downloading"})");
  // The initializer above leaves out `config`, so this is the default width.
  EXPECT_EQ(v.at("cut").at("config").at("width"), json::Value(1080));
  EXPECT_EQ(v.at("upload").at("measured_by"), json::Value("twitch"));
}

TEST(GoLiveView, TheSavedConfigurationIsWrittenWhole) {
  const json::Value v = golive_config_to_json(golive::go_live_config_default());
  for (const char* key : {"destinations", "protect", "aitum_ok", "vertical_source", "cut", "advanced", "auto_quality"})
    EXPECT_TRUE(v.contains(key)) << key;
  EXPECT_EQ(v.at("destinations").size(), 4u);
}

}  // namespace
}  // namespace corvalith::engine
