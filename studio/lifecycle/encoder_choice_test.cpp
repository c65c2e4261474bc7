/*
 * Tests how the Studio's settings turn into encoder parameters: which encoder id is picked, what
 * bitrate, rate control and limits the main stream gets, and where recordings and encode groups
 * differ from it. Most tests are tables of cases run through one function, with an input echoed on
 * failure to name the row. No settings object is shared between tests. The stream delay cap is the
 * exception: it is read and set through free functions, so the group test sets it again before it
 * ends.
 */
#include "studio/lifecycle/encoder_choice.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "studio/services/stream_delay.hpp"

namespace corvalith::studio {
namespace {

// jim_nvenc is left out on purpose, so that a case can name it as an explicit encoder that can't
// be had.
const std::vector<std::string> kOffered{"ffmpeg_hardware", "obs_x264"};

TEST(EncoderChoice, TheEncoderIdComesFromTheChoiceAndWhatIsOffered) {
  struct Case {
    std::string encoder;
    std::optional<std::string> video_encoder;
    std::vector<std::string> offered;
    std::string want;
    bool keeps_settings;
  };
  // "hardware" takes the VideoToolbox encoder when it is offered beside ffmpeg_hardware, and
  // obs_x264 when neither is there. The word is matched case and all, so "Hardware" lands on
  // obs_x264. An explicit encoder that is offered wins over the choice.
  const std::vector<Case> cases{
      {"hardware", {}, kOffered, "ffmpeg_hardware", true},
      {"hardware", {}, {"obs_x264"}, "obs_x264", true},
      {"hardware", {}, {"com.apple.videotoolbox.videoencoder.ave.avc", "ffmpeg_hardware"},
       "com.apple.videotoolbox.videoencoder.ave.avc", true},
      {"x264", {}, kOffered, "obs_x264", true},
      {"Hardware", {}, kOffered, "obs_x264", true},
      {"x264", "ffmpeg_hardware", kOffered, "ffmpeg_hardware", true},
      // Not offered: the choice's fallback, without the explicit encoder's settings.
      {"hardware", "jim_nvenc", kOffered, "ffmpeg_hardware", false},
  };
  for (const auto& c : cases) {
    StudioSettings s;
    s.encoder = c.encoder;
    s.video_encoder = c.video_encoder;
    // A marker: whether it survives tells if the settings were kept for the encoder that was
    // picked.
    s.encoder_settings["preset"] = "p5";
    const auto p = normalize_encoder_id(s, c.offered);
    EXPECT_EQ(p.encoder, c.want) << c.encoder;
    EXPECT_EQ(p.encoder_settings.contains("preset"), c.keeps_settings) << c.encoder;
    EXPECT_FALSE(p.capped);
    EXPECT_FALSE(p.quality);
  }
}

TEST(EncoderChoice, VariantsOfAnEncoderId) {
  struct Case {
    std::string id;
    std::string h264;
    std::string hevc;
  };
  // An id already of the wanted codec comes back unchanged. The HEVC names come out in lower case,
  // so H264_QSV gives hevc_qsv and jim_NVENC gives hevc_nvenc. For H.264 an HEVC id goes to
  // ffmpeg_hardware, except the VideoToolbox one, which has a sibling of its own. obs_x264 and
  // ffmpeg_hardware stay themselves both ways.
  const std::vector<Case> cases{
      {"obs_x264", "obs_x264", "obs_x264"},
      {"ffmpeg_hardware", "ffmpeg_hardware", "ffmpeg_hardware"},
      {"jim_HEVC_nvenc", "ffmpeg_hardware", "jim_HEVC_nvenc"},
      {"com.apple.videotoolbox.videoencoder.ave.hevc", "com.apple.videotoolbox.videoencoder.ave.avc",
       "com.apple.videotoolbox.videoencoder.ave.hevc"},
      {"com.apple.videotoolbox.videoencoder.ave.avc", "com.apple.videotoolbox.videoencoder.ave.avc",
       "com.apple.videotoolbox.videoencoder.ave.hevc"},
      {"x.HEVC", "ffmpeg_hardware", "x.HEVC"},  // the suffix is matched case and all
      {"H264_QSV", "H264_QSV", "hevc_qsv"},
      {"h264_", "h264_", "hevc_"},
      {"jim_NVENC", "jim_NVENC", "hevc_nvenc"},
      {"h265", "ffmpeg_hardware", "h265"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h264_encoder_variant(c.id), c.h264) << c.id;
    EXPECT_EQ(hevc_encoder_variant(c.id), c.hevc) << c.id;
  }
}

TEST(EncoderChoice, TheCapAndTheStepDownShapeTheMainStream) {
  struct Case {
    std::uint32_t kbps;
    std::optional<StreamCap> cap;
    bool step_down;
    std::uint8_t pct;
    std::uint32_t want_kbps;
    bool want_vbr;
    bool want_capped;
  };
  // A cap's bitrate is an upper bound: 4500 under 6000 stays 4500, yet counts as capped and turns
  // VBR off. The step-down percentage is held to 10 to 100, so 5 gives 400 from 4000 just as 10
  // does, and 150 gives 4000. 10% of 2000 would be 200 and is raised to 300. The cap comes before
  // the step-down: 6000 capped to 3000 and halved is 1500, where the other order would give 3000.
  const std::vector<Case> cases{
      {4500, StreamCap{6000, 0, false, false}, false, 0, 4500, false, true},
      {6000, StreamCap{4500, 0, false, false}, false, 0, 4500, false, true},
      {6000, StreamCap{{}, 0, false, false}, false, 0, 6000, true, false},
      {6000, {}, false, 0, 6000, true, false},
      {4000, {}, true, 10, 400, true, false},
      {4000, {}, true, 5, 400, true, false},
      {4000, {}, true, 150, 4000, true, false},
      {2000, {}, true, 10, 300, true, false},
      {6000, StreamCap{3000, 0, false, false}, true, 50, 1500, false, true},
  };
  for (const auto& c : cases) {
    StudioSettings s;
    s.video_kbps = c.kbps;
    // VBR is asked for in every case, so a false result can only come from the cap.
    s.vbr = true;
    const auto p = output_encoder_params(s, c.cap, c.step_down, c.pct);
    EXPECT_EQ(p.video_kbps, c.want_kbps) << c.kbps << " " << int(c.pct);
    EXPECT_EQ(p.vbr, c.want_vbr) << c.kbps;
    EXPECT_EQ(p.capped, c.want_capped) << c.kbps;
  }
}

TEST(EncoderChoice, ACapWithoutABitrateStillSetsItsOtherLimits) {
  StudioSettings s;
  s.video_encoder = "jim_hevc_nvenc";
  s.b_frames = true;
  s.keyframe_s = 4;
  // Not offered: the fallback encoder, which has no other variant.
  auto p = output_encoder_params(s, StreamCap{{}, 2, true, true}, false, 0);
  // The cap's 2 s wins over the settings' 4 s although the cap names no bitrate.
  EXPECT_EQ(p.keyframe_s, 2U);
  EXPECT_FALSE(p.b_frames);
  EXPECT_EQ(p.encoder, "ffmpeg_hardware");
  // An interval of 0 in the cap sets no limit, so the settings' 4 s and their B-frames stand.
  p = output_encoder_params(s, StreamCap{{}, 0, false, false}, false, 0);
  EXPECT_EQ(p.keyframe_s, 4U);
  EXPECT_TRUE(p.b_frames);
}

TEST(EncoderChoice, TheRecordingsQuality) {
  struct Case {
    std::string quality;
    std::optional<std::string> record_encoder;
    std::string want_encoder;
    std::optional<std::uint32_t> want_quality;
    bool want_record_settings;
    bool want_stream_settings;
  };
  // Lossless goes to obs_x264 even with hardware offered, and takes neither settings map. The
  // recording's own settings go along only with "custom", and only while its encoder can be had:
  // jim_nvenc isn't offered, so that row falls back to the stream's encoder and settings. "High"
  // isn't recognised and behaves as "stream" does.
  const std::vector<Case> cases{
      {"high", {}, "ffmpeg_hardware", 16, false, true},
      {"balanced", {}, "ffmpeg_hardware", 22, false, true},
      {"lossless", {}, "obs_x264", 0, false, false},
      {"custom", {}, "ffmpeg_hardware", {}, true, false},
      {"custom", "obs_x264", "obs_x264", {}, true, false},
      {"custom", "jim_nvenc", "ffmpeg_hardware", {}, false, true},
      {"stream", {}, "ffmpeg_hardware", {}, false, true},
      {"High", {}, "ffmpeg_hardware", {}, false, true},
  };
  for (const auto& c : cases) {
    StudioSettings s;
    s.record_quality = c.quality;
    s.record_encoder = c.record_encoder;
    // One marker in each map, so the result shows which of the two it was taken from.
    s.encoder_settings["stream"] = true;
    s.record_encoder_settings["record"] = true;
    const auto p = recording_encoder_params(s, kOffered);
    EXPECT_EQ(p.encoder, c.want_encoder) << c.quality;
    EXPECT_EQ(p.quality, c.want_quality) << c.quality;
    EXPECT_EQ(p.encoder_settings.contains("record"), c.want_record_settings) << c.quality;
    EXPECT_EQ(p.encoder_settings.contains("stream"), c.want_stream_settings) << c.quality;
  }
}

TEST(EncoderChoice, ARecordingAtTheStreamsQualityTakesTheCappedStreamAtFullSize) {
  StudioSettings s;
  s.record_quality = "stream";
  s.scale = std::array<std::uint32_t, 2>{1280, 720};
  s.video_kbps = 8000;
  // The cap lies below the 8000 set above, so a result of 6000 shows that it was applied.
  auto p = stream_output_params(s, StreamCap{6000, 0, false, false});
  EXPECT_EQ(p.video_kbps, 6000U);
  EXPECT_TRUE(p.capped);
  EXPECT_FALSE(p.output_size);
  // Without a cap the stream's settings, but at the full picture: the stream's scale
  // is its own, and a recording size is the recording's only away from the stream's quality.
  s.record_scale = std::array<std::uint32_t, 2>{640, 360};
  // This value must not show up below: at the stream's quality the bitrate stays the stream's
  // 8000.
  s.record_kbps = 2500;
  p = stream_output_params(s, std::nullopt);
  EXPECT_EQ(p.video_kbps, 8000U);
  EXPECT_FALSE(p.output_size);
}

TEST(EncoderChoice, TheRecordingsOwnSizeAndBitrate) {
  struct Case {
    std::string quality;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> want_size;
    std::uint32_t want_kbps;
  };
  // The stream goes out at 1280x720 and 8000 kbit/s; the recording asks 640x360 at 2500.
  const std::vector<Case> cases{
      {"custom", std::pair{640U, 360U}, 2500},
      {"high", std::pair{640U, 360U}, 8000},
      {"lossless", std::pair{640U, 360U}, 8000},
      {"stream", {}, 8000},
  };
  // The recording's own bitrate counts for "custom" alone, while its own size counts for each
  // quality in the table but "stream".
  for (const auto& c : cases) {
    StudioSettings s;
    s.record_quality = c.quality;
    s.scale = std::array<std::uint32_t, 2>{1280, 720};
    s.video_kbps = 8000;
    s.record_scale = std::array<std::uint32_t, 2>{640, 360};
    s.record_kbps = 2500;
    const auto p = recording_encoder_params(s, kOffered);
    EXPECT_EQ(p.output_size, c.want_size) << c.quality;
    EXPECT_EQ(p.video_kbps, c.want_kbps) << c.quality;
  }
  // Without a size of its own the recording has the full picture, not the stream's scale.
  StudioSettings s;
  s.scale = std::array<std::uint32_t, 2>{1280, 720};
  s.record_quality = "custom";
  const auto p = recording_encoder_params(s, kOffered);
  EXPECT_FALSE(p.output_size);
  // With record_kbps left alone, even "custom" comes out at the stream's bitrate.
  EXPECT_EQ(p.video_kbps, s.video_kbps);
}

TEST(EncoderChoice, AnEncodeGroupsOutput) {
  StudioSettings s;
  s.delay_max_mb = 0;
  s.twitch_vod_track = 2;
  s.keyframe_s = 2;
  s.b_frames = true;
  s.vbr = true;
  golive::EncodeGroup g{.name = "vertical",
                        .quality = {.width = 1080,
                                    .height = 1920,
                                    .fps = 30,
                                    .kbps = 3500,
                                    .keyframe_s = 0,
                                    .audio_kbps = 128,
                                    .codec = golive::VideoCodec::Hevc,
                                    .canvas = golive::DestinationCanvas::Vertical,
                                    .flag_b = true,
                                    .flag_c = true},
                        .vod_track = true,
                        .renditions = {{.width = 640, .height = 360, .kbps = 800}}};
  auto c = group_encoder_settings(s, g);
  // The call above also set the stream delay cap, which is held to 16 to 4096 MB: the 0 in the
  // settings became 16, and the 10000 further down becomes 4096.
  EXPECT_EQ(stream_delay_cap_mb(), 16U);
  EXPECT_EQ(c.encoder.video_kbps, 3500U);
  EXPECT_EQ(c.encoder.audio_kbps, 128U);
  // The group's interval of 0 gives way to the settings' 2; once the group has 4 of its own, that
  // is used instead.
  EXPECT_EQ(c.encoder.keyframe_s, 2U);
  EXPECT_FALSE(c.encoder.vbr);
  EXPECT_TRUE(c.encoder.capped);
  EXPECT_FALSE(c.encoder.b_frames);
  EXPECT_FALSE(c.encoder.output_size);  // the vertical reference size
  EXPECT_TRUE(c.vod);
  EXPECT_EQ(c.qualities, (std::vector<ziroraraz::ExtraQuality>{{.width = 640, .height = 360, .kbps = 800}}));

  g.quality.width = 720;
  g.quality.height = 1280;
  g.quality.keyframe_s = 4;
  s.delay_max_mb = 10000;
  s.twitch_vod_track = 1;
  c = group_encoder_settings(s, g);
  EXPECT_EQ(stream_delay_cap_mb(), 4096U);
  // 720x1280 differs from the vertical reference size, so the group now has to carry its own
  // output size.
  EXPECT_EQ(c.encoder.output_size, (std::pair<std::uint32_t, std::uint32_t>{720, 1280}));
  EXPECT_EQ(c.encoder.keyframe_s, 4U);
  // Track 1 gives no VOD track even though the group still asks for one. The check after it fails
  // for the other reason: track 3 would do, but the group's flag is off.
  EXPECT_FALSE(c.vod);
  EXPECT_EQ(c.vod_track, 1);
  // The VOD track goes only with a group that asks for it.
  s.twitch_vod_track = 3;
  g.vod_track = false;
  EXPECT_FALSE(group_encoder_settings(s, g).vod);

  // A main-canvas group at the canvas's size isn't scaled; a vertical-sized one is.
  g.quality.canvas = golive::DestinationCanvas::Main;
  g.quality.width = 1920;
  g.quality.height = 1080;
  EXPECT_FALSE(group_encoder_settings(s, g).encoder.output_size);
  g.quality.width = 1080;
  g.quality.height = 1920;
  EXPECT_TRUE(group_encoder_settings(s, g).encoder.output_size);
  // The cap outlives this test; without this line the 4096 from the last calls would reach tests
  // that run later in the same process.
  set_stream_delay_cap_mb(256);
}

}  // namespace
}  // namespace corvalith::studio
