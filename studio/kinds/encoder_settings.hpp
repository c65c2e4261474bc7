// The user's encoder choice as the Studio's settings keep it (OBS's vocabulary: an
// encoder name, a profile, a bitrate or a quality, the encoder's own options) turned
// into the engine's encoder parameters for one picture, the choices the own engine
// can't honour with the reason, and the options the page shows for an encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct EncoderChoice {
  std::string encoder;  // "obs_x264", "ffmpeg_hardware", or an OBS id an import brought
  std::string profile;
  std::optional<std::uint32_t> quality;  // x264's scale, 0 best to 51 worst
  json::Value encoder_settings = json::Value::object();
  std::uint32_t video_kbps = 6000;
  std::uint32_t keyframe_s = 2;
  std::uint32_t audio_kbps = 160;
  bool mode_flag_a = false;
  bool vbr = false;
  bool hw_flag = false;
};

struct EncoderParams {
  std::uint8_t rate_control = 0;  // 0, 1, 2; 3 with `quality_fraction`; 4 with `x264_quality`
  float quality_fraction = 0;
  std::uint8_t x264_quality = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps_num = 1;
  std::uint32_t fps_den = 1;
  std::uint32_t bitrate_kbps = 100;
  std::uint32_t keyframe_s = 0;
  std::uint8_t profile = 2;  // 0 baseline, 1 main, 2 anything else
  bool has_preset = false;
  std::uint8_t preset = 0;
  bool has_tune = false;
  std::uint8_t tune = 0;
  bool is_hevc = false;
  bool is_x264 = false;
  bool hw_option = false;
  bool operator==(const EncoderParams&) const = default;
};

[[nodiscard]] EncoderParams encoder_params(const EncoderChoice& choice, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t frame_rate, bool ntsc);

struct OptionIndex {
  bool found = false;
  std::uint8_t index = 0;
};
// x264 only: the option's text among the names, ASCII case ignored.
[[nodiscard]] OptionIndex stored_option_index(const EncoderChoice& choice, std::string_view option,
                                              const std::vector<std::string_view>& names);

// Name tests, on the name in lower case.
[[nodiscard]] bool is_x264(std::string_view encoder);
[[nodiscard]] bool encoder_family_supported(std::string_view encoder);
// Whether the engine has an FFmpeg H.264 encoder to use (the variable that names one,
// or the engine's probe); asked only when no HEVC refusal comes first.
using H264Available = std::function<bool()>;
[[nodiscard]] bool engine_has_h264_encoder();
[[nodiscard]] std::optional<std::string> h264_encoder_refusal(std::string_view encoder,
                                                              const H264Available& available = engine_has_h264_encoder);
// What the own engine leaves out of the choice, as notes for the log.
[[nodiscard]] std::vector<std::string> unsupported_extras(const EncoderChoice& choice, std::string_view muxer_settings);
// The x264 presets and tunes as page options; none for other encoders.
[[nodiscard]] json::Value encoder_option_list(std::string_view encoder);

// What the engine's FFmpeg gives: whether there is one at all (x264 needs it), and
// whether it has a working H.264 encoder.
struct EncoderSupport {
  std::function<bool()> ffmpeg_present;
  H264Available h264_available;
};
[[nodiscard]] EncoderSupport engine_encoder_support();
// "Corvalith's own engine doesn't do … yet." for a choice the own engine can't encode,
// or nothing.
[[nodiscard]] std::optional<std::string> check_encoder_support(std::string_view encoder,
                                                               const EncoderSupport& support = engine_encoder_support());

}  // namespace corvalith::studio
