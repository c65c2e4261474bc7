// The recording's quality, from the Studio's choice to the arguments of the FFmpeg
// encoder the engine starts for it.
#include "studio/own_engine/output_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "studio/lifecycle/encoder_choice.hpp"
#include "ziroraraz/encode/engine_output.hpp"
#include "ziroraraz/encode/video_encode_settings.hpp"

namespace corvalith::studio {
namespace {

using Args = std::vector<std::string>;

// True when run appears in args as one unbroken stretch, so a flag has to stand directly before
// its value.
bool holds(const Args& args, const Args& run) {
  // A search that finds nothing begins at the end. An empty run is found at the start, which is
  // also the end when args is empty, hence the second test.
  return std::ranges::search(args, run).begin() != args.end() || run.empty();
}

TEST(OutputEncoder, TheRecordingsQualityReachesItsEncoder) {
  struct Case {
    std::string quality;
    std::optional<std::string> video_encoder;
    std::string rate_control;
    bool software;
    std::string ffmpeg_encoder;  // what the engine runs: x264 when asked, else its pick
    Args run;
    Args absent;
  };
  const std::vector<Case> cases{
      {"high", {}, "CQP", false, "h264_nvenc", {"-rc", "vbr", "-cq", "16", "-b:v", "0"}, {"-maxrate", "-crf"}},
      {"balanced", {}, "CQP", false, "h264_nvenc", {"-cq", "22"}, {"-maxrate"}},
      {"high",
       "obs_x264",
       "CRF",
       true,
       "libx264",
       {"-profile:v", "high", "-crf", "16", "-preset", "veryfast", "-tune", "film"},
       {"-b:v"}},
      {"balanced", {}, "CQP", false, "libx264", {"-crf", "22", "-preset", "veryfast"}, {"-b:v"}},
      // Lossless is x264 whatever the stream uses, without the stream's options.
      {"lossless", "obs_x264", "CRF", true, "libx264", {"-crf", "0"}, {"-b:v", "-profile:v", "-tune"}},
      {"lossless", {}, "CRF", true, "libx264", {"-crf", "0"}, {"-b:v", "-profile:v"}},
      {"stream", {}, "CBR", false, "h264_nvenc", {"-b:v", "1200k", "-maxrate", "1200k"}, {"-cq"}},
      {"custom", {}, "VBR", false, "h264_nvenc", {"-b:v", "3000k"}, {"-cq", "-maxrate"}},
  };
  const std::vector<std::string> offered{"ffmpeg_hardware", "obs_x264"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality + " " + c.video_encoder.value_or(""));
    StudioSettings s;
    // The stream's 1200 and the recording's 3000 differ so that a case shows which one was used:
    // "stream" expects 1200k and "custom" 3000k.
    s.video_kbps = 1200;
    s.video_encoder = c.video_encoder;
    s.record_quality = c.quality;
    s.record_kbps = 3000;
    s.vbr = c.quality == "custom";
    // Set in every case: "high" with x264 must carry film through, while the first lossless case
    // must have no -tune at all.
    s.encoder_settings["tune"] = "film";
    const auto engine = output_video_encoder(recording_encoder_params(s, offered));
    EXPECT_EQ(engine.rate_control, c.rate_control);
    EXPECT_EQ(engine.software, c.software);
    auto settings = ziroraraz::output_video_settings(engine, 1280, 720, {1280, 720, 30, 1}, 1);
    settings.file_only = true;
    EXPECT_TRUE(ziroraraz::check_video_encode_settings(settings));
    // The FFmpeg encoder comes from the table, not from engine, so the same "balanced" choice is
    // tried with both: -cq 22 for h264_nvenc and -crf 22 for libx264.
    const auto args = ziroraraz::build_video_encoder_args(settings, c.ffmpeg_encoder);
    EXPECT_TRUE(holds(args, c.run)) << ::testing::PrintToString(args);
    for (const auto& flag : c.absent) EXPECT_EQ(std::ranges::count(args, flag), 0) << flag;
  }
}

}  // namespace
}  // namespace corvalith::studio
