/*
 * Turns one set of video settings into the argument list of an FFmpeg process that reads raw
 * pictures and writes H.264 in FLV, and sizes the queue of pictures waiting for it. The list is
 * built from left to right, since FFmpeg applies an option to the input or output that follows it:
 * input format, codec, rate arguments, encoder tuning, output. Quality mode takes its tuning from
 * a table of its own and falls back to the bitrate tuning for encoders which that table lacks. The
 * argument builder does not run the settings check itself, so callers check first.
 */
#include "ziroraraz/encode/video_encode_settings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kRawPictureBudget = 100'663'296;  // 96 MiB
constexpr std::string_view kProfiles[] = {"baseline", "main", "high"};

// An index above 2 counts as high, which also keeps the lookup inside the table.
std::string_view profile_name(std::uint8_t p) { return kProfiles[std::min<std::uint8_t>(p, 2)]; }

std::uint32_t group_of_pictures(const VideoEncodeSettings& s) {
  const std::uint64_t seconds = s.keyframe_s == 0 ? 10 : s.keyframe_s;
  const std::uint64_t den = s.fps_den == 0 ? 1 : s.fps_den;
  // Multiplying before dividing keeps fractional rates close: 10 s at 30000/1001 gives 299. Very
  // slow rates divide down to 0 and are raised to 1.
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(seconds * s.fps_num / den, 1));
}

// (1 − quality) × 51, rounded, at least 1.
std::uint32_t quality_parameter(float quality) {
  const float q = std::clamp(quality, 0.0F, 1.0F);
  const auto v = static_cast<std::uint32_t>(std::lround((1.0F - q) * 51.0F));
  // Quality 0.7 gives 15.3, so 15. Quality 1 gives 0, which x264's -crf would take as lossless,
  // hence the floor of 1.
  return std::max<std::uint32_t>(v, 1);
}

// Replaces the value after the first `flag`, or appends the pair.
void set_option(std::vector<std::string>& group, std::string_view flag, std::string_view value) {
  // Stops one short of the end so that a match has a value after it to replace.
  for (std::size_t i = 0; i + 1 < group.size(); ++i) {
    if (group[i] == flag) {
      group[i + 1] = value;
      return;
    }
  }
  group.emplace_back(flag);
  group.emplace_back(value);
}

// Constant-quality arguments on each encoder's own scale. When found comes back false, the caller
// must add a bitrate and use bitrate_tuning instead. The x264 preset is applied here because the
// later override is skipped once a rule is found; the tune setting has no effect in this mode.
std::vector<std::string> quality_rule(std::string_view encoder, const VideoEncodeSettings& s, std::uint32_t q,
                                      bool& found) {
  found = true;
  const auto qs = std::to_string(q);
  if (encoder == "libx264") {
    const std::string_view preset = s.preset && *s.preset < 9 ? kX264Presets[*s.preset] : "veryfast";
    return {"-crf", qs, "-preset", std::string(preset)};
  }
  // A bitrate of 0 leaves -cq in charge instead of NVENC's default average bitrate.
  if (encoder == "h264_nvenc") return {"-preset", "p4", "-rc", "vbr", "-cq", qs, "-b:v", "0"};
  if (encoder == "h264_qsv") return {"-preset", "veryfast", "-look_ahead", "0", "-global_quality", qs};
  if (encoder == "h264_amf") return {"-usage", "transcoding", "-rc", "cqp", "-qp_i", qs, "-qp_p", qs, "-qp_b", qs};
  if (encoder == "h264_mf") {
    // Media Foundation's scale runs the other way, 100 being best: q 1 gives 99, q 15 gives 71 and
    // q 51 gives 0.
    return {"-rate_control", "quality", "-quality", std::to_string(100 - q * 100 / 51), "-scenario", "archive"};
  }
  found = false;
  return {};
}

// Speed and latency arguments for the bitrate and rate-factor modes, and for quality mode on an
// encoder without a rule. Both constant modes are tuned alike, as they differ only in the target
// bitrate.
std::vector<std::string> bitrate_tuning(std::string_view encoder, const VideoEncodeSettings& s) {
  const bool constant = s.rate_control == RateControl::Cbr || s.rate_control == RateControl::CbrTotal;
  if (encoder == "libx264") {
    if (constant) return {"-preset", "veryfast", "-tune", "zerolatency", "-x264-params", "nal-hrd=cbr:force-cfr=1"};
    if (s.rate_control == RateControl::Crf) return {"-preset", s.crf == 0 ? "ultrafast" : "veryfast"};
    return {"-preset", "veryfast", "-tune", "zerolatency"};
  }
  if (encoder == "h264_nvenc") {
    if (constant) return {"-preset", "p4", "-tune", "ll", "-rc", "cbr", "-zerolatency", "1"};
    return {"-preset", "p4", "-tune", "ll", "-zerolatency", "1"};
  }
  if (encoder == "h264_qsv") return {"-preset", "veryfast", "-look_ahead", "0"};
  if (encoder == "h264_amf") {
    if (constant) return {"-usage", "lowlatency", "-rc", "cbr"};
    return {"-usage", "lowlatency"};
  }
  if (encoder == "h264_mf") {
    if (constant) return {"-rate_control", "cbr", "-scenario", "live_streaming"};
    return {"-scenario", "live_streaming"};
  }
  if (encoder == "h264_videotoolbox") {
    if (constant) return {"-realtime", "1", "-constant_bit_rate", "1"};
    return {"-realtime", "1"};
  }
  return {};
}

}  // namespace

std::uint32_t audio_share_kbps(std::uint32_t total) {
  if (total >= 2000) return 200;
  // The half protects small totals: 300 gives 150 to each, while 1000 gives 180 to the sound. The
  // share never exceeds half here, so taking it from the total cannot wrap below 0.
  return std::min(total / 2, total / 50 + 160);
}

std::uint32_t x264_frame_threads(const VideoEncodeSettings& s) {
  constexpr std::uint64_t kPixelsPerThread = 1920ULL * 1080 * 15;  // a second's worth
  const std::uint64_t den = s.fps_den == 0 ? 1 : s.fps_den;
  const std::uint64_t per_second = std::uint64_t{s.width} * s.height * s.fps_num / den;
  // Rounds up, so a started share of work gets a whole thread: 2560x1440 at 60 needs 7.1 and gets
  // 8.
  const std::uint64_t threads = (per_second + kPixelsPerThread - 1) / kPixelsPerThread;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(threads, 2, 8));
}

std::uint64_t raw_picture_bytes(std::uint32_t width, std::uint32_t height, bool nv12) {
  const std::uint64_t bytes = nv12 ? std::uint64_t{width} * height * 3 / 2 : std::uint64_t{width} * height * 4;
  return bytes == 0 ? 1 : bytes;
}

std::uint32_t video_frame_queue_capacity(std::uint64_t picture_bytes) {
  // 1080p NV12 pictures of 3,110,400 bytes give 32. A picture larger than the budget gives 0,
  // raised to 2, so the queue may then hold more than the budget.
  const std::uint64_t n = kRawPictureBudget / std::max<std::uint64_t>(picture_bytes, 1);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 2, 64));
}

std::expected<void, EngineError> check_video_encode_settings(const VideoEncodeSettings& s) {
  // 4:2:0 colour is stored at half the width and height, so an odd side has no exact half.
  if (s.width == 0 || s.height == 0 || s.width % 2 != 0 || s.height % 2 != 0) {
    return std::unexpected(
        encoder_error(fmt::format("the picture is {}x{}: both sides must be even and above 0", s.width, s.height)));
  }
  // The bitrate is checked even for quality mode, which falls back to it on some encoders.
  if (s.fps_num == 0 || s.fps_den == 0 || s.kbps == 0) {
    return std::unexpected(encoder_error("the frame rate and bitrate must be above 0"));
  }
  if (s.rate_control == RateControl::Crf && !s.software) {
    return std::unexpected(encoder_error("a constant rate factor is x264's: ask for the software encoder"));
  }
  if (s.software && s.hevc) return std::unexpected(encoder_error("x264 makes H.264 only"));
  return {};
}

std::vector<std::string> build_video_encoder_args(const VideoEncodeSettings& s, std::string_view encoder) {
  const std::uint32_t target =
      s.rate_control == RateControl::CbrTotal ? s.kbps - audio_share_kbps(s.kbps) : s.kbps;
  const std::string t = fmt::format("{}k", target);
  const std::string profile(profile_name(s.profile));

  std::vector<std::string> a = {"-f",          "rawvideo",
                                "-pix_fmt",    s.nv12 ? "nv12" : "bgra",
                                "-video_size", fmt::format("{}x{}", s.width, s.height),
                                "-framerate",  fmt::format("{}/{}", s.fps_num, s.fps_den == 0 ? 1 : s.fps_den)};
  // Raw NV12 carries no colour description, so the input is declared as limited-range BT.709; BGRA
  // needs no such matrix.
  if (s.nv12) {
    a.insert(a.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
  }
  // Without B-frames, packets leave in the order of their pictures, and passthrough keeps FFmpeg
  // from repeating or dropping pictures to even out the rate.
  a.insert(a.end(), {"-i", "pipe:0", "-c:v", std::string(encoder), "-pix_fmt", "yuv420p", "-g",
                     std::to_string(group_of_pictures(s)), "-bf", "0", "-fps_mode", "passthrough", "-colorspace",
                     "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});

  bool has_quality_rule = false;
  std::vector<std::string> tuning;
  if (s.rate_control == RateControl::Quality)
    tuning = quality_rule(encoder, s, quality_parameter(s.quality), has_quality_rule);

  switch (s.rate_control) {
    case RateControl::Cbr:
      // VideoToolbox holds this rate through the constant_bit_rate flag from bitrate_tuning, so no
      // cap or buffer is given.
      if (encoder == "h264_videotoolbox") {
        a.insert(a.end(), {"-profile:v", profile, "-b:v", t});
      } else {
        a.insert(a.end(), {"-profile:v", profile, "-b:v", t, "-maxrate", t, "-bufsize", t});
      }
      break;
    case RateControl::CbrTotal:
      a.insert(a.end(), {"-profile:v", profile, "-b:v", t, "-maxrate", t, "-bufsize", t});
      break;
    case RateControl::Vbr:
      a.insert(a.end(), {"-profile:v", profile, "-b:v", t});
      break;
    case RateControl::Quality:
      a.insert(a.end(), {"-profile:v", profile});
      // An encoder without a constant-quality mode averages the bitrate instead of
      // falling to FFmpeg's own default of a few hundred kbit/s.
      if (!has_quality_rule) a.insert(a.end(), {"-b:v", t});
      break;
    case RateControl::Crf:
      if (s.crf == 0) {
        // No profile here: lossless H.264 needs High 4:4:4 Predictive, and x264 refuses lossless
        // under the three profiles on offer.
        a.insert(a.end(), {"-crf", "0"});
      } else {
        a.insert(a.end(), {"-profile:v", profile, "-crf", std::to_string(std::min<std::uint8_t>(s.crf, 51))});
      }
      break;
  }

  if (!has_quality_rule) {
    tuning = bitrate_tuning(encoder, s);
    if (encoder == "libx264") {
      // The caller's choice replaces the preset already in the tuning, even ultrafast for
      // lossless; an index past the table leaves it as it was.
      if (s.preset && *s.preset < 9) set_option(tuning, "-preset", kX264Presets[*s.preset]);
      if (s.tune && *s.tune < 6) set_option(tuning, "-tune", kX264Tunes[*s.tune]);
    }
  }
  if (encoder == "libx264" && s.file_only) {
    // x264's own options come after its tune, so sliced-threads=0 wins over zerolatency's.
    bool params = false;
    // Extends an existing value, because a second -x264-params would replace the first and lose
    // its constant-bitrate options.
    for (std::size_t i = 0; i + 1 < tuning.size(); ++i) {
      if (tuning[i] == "-x264-params") {
        tuning[i + 1] += ":sliced-threads=0";
        params = true;
      }
    }
    if (!params) tuning.insert(tuning.end(), {"-x264-params", "sliced-threads=0"});
    tuning.insert(tuning.end(), {"-threads", std::to_string(x264_frame_threads(s))});
    // x264 keeps its pictures as NV12: handing it ours as they are spares FFmpeg a
    // conversion to planar and the frames that conversion holds.
    if (s.nv12) {
      // Matching the value as well leaves the input's own -pix_fmt, already nv12, untouched.
      for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i] == "-pix_fmt" && a[i + 1] == "yuv420p") a[i + 1] = "nv12";
      }
    }
  }
  a.insert(a.end(), tuning.begin(), tuning.end());
  if (encoder == "h264_mf") a.insert(a.end(), {"-hw_encoding", "1"});
  // Must stay last: the options before the output name are the ones that apply to it.
  a.insert(a.end(), {"-f", "flv", "pipe:1"});
  return a;
}

}  // namespace corvalith::ziroraraz
