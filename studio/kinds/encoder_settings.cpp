/*
 * Translates a stored encoder choice into the numbers the engine encodes with, and says in words
 * what it can't take. encoder_params fills one parameter set from the choice, the picture size and
 * the frame rate, with stored_option_index supplying the x264 preset and tune. Separately,
 * check_encoder_support runs its refusals in a fixed order and asks about FFmpeg through an
 * EncoderSupport, so a caller can put in other answers. Encoder names are recognised by lower-case
 * substrings, not by exact ids.
 */
#include "studio/kinds/encoder_settings.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/kinds/list_property.hpp"
#include "ziroraraz/encode/ffmpeg/encoder_probe.hpp"
#include "ziroraraz/encode/video_encode_settings.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kWorstQuality = 51;
constexpr std::uint32_t kLeastKbps = 100;

// Only the encoder's name is lowered, so the word must already be in lower case; "HEVC" as the
// word would match nothing.
bool name_has(std::string_view encoder, std::string_view word) {
  return base::ascii_lower(encoder).find(word) != std::string::npos;
}

std::vector<std::string_view> names_of(std::span<const std::string_view> table) { return {table.begin(), table.end()}; }

std::uint8_t profile_code(std::string_view profile) {
  const auto p = base::ascii_lower(profile);
  if (p == "baseline") return 0;
  if (p == "main") return 1;
  return 2;
}

std::string refusal(std::string_view reason) {
  return "Corvalith's own engine doesn't do " + std::string(reason) + " yet.";
}

}  // namespace

bool is_x264(std::string_view encoder) { return name_has(encoder, "x264"); }

bool encoder_family_supported(std::string_view encoder) {
  for (const auto word : {"av1", "aom", "svt", "prores"}) {
    if (name_has(encoder, word)) return false;
  }
  return true;
}

bool engine_has_h264_encoder() { return ziroraraz::ffmpeg_encoder_choice().has_value(); }

// HEVC is refused before available is called, so the probe doesn't run for it. An empty function
// counts as no encoder.
std::optional<std::string> h264_encoder_refusal(std::string_view encoder, const H264Available& available) {
  if (name_has(encoder, "hevc")) return "HEVC on this system (ours does H.264 here so far)";
  if (!available || !available()) return "this system without a working FFmpeg H.264 encoder";
  return std::nullopt;
}

OptionIndex stored_option_index(const EncoderChoice& choice, std::string_view option,
                                const std::vector<std::string_view>& names) {
  if (!is_x264(choice.encoder)) return {};
  const auto text = text_member(choice.encoder_settings, option);
  if (!text) return {};
  // The position in names becomes the engine's preset or tune number, so the table's order
  // matters, and the eight-bit cast holds only for at most 256 names.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (base::eq_ignore_ascii_case(*text, names[i])) return {true, static_cast<std::uint8_t>(i)};
  }
  return {};
}

EncoderParams encoder_params(const EncoderChoice& choice, std::uint32_t width, std::uint32_t height,
                             std::uint32_t frame_rate, bool ntsc) {
  EncoderParams p;
  p.is_x264 = is_x264(choice.encoder);
  p.is_hevc = name_has(choice.encoder, "hevc");
  if (choice.quality) {
    // Clamped before the division below: an unclamped 60 would give 6000 / 51 = 117, and 100 - 117
    // wraps around in unsigned arithmetic.
    const auto q = std::min(*choice.quality, kWorstQuality);
    if (p.is_x264) {
      p.rate_control = 4;
      p.x264_quality = static_cast<std::uint8_t>(q);
    } else {
      p.rate_control = 3;
      // Turns the scale round, 1.0 best and 0.0 worst, in whole hundredths: for 23, 2300 / 51 is
      // 45 in integer division, giving 0.55.
      p.quality_fraction = static_cast<float>(100 - q * 100 / kWorstQuality) / 100.0F;
    }
  } else {
    // mode_flag_a wins when both flags are set; neither counts once a quality is given.
    p.rate_control = choice.mode_flag_a ? 2 : choice.vbr ? 1 : 0;
  }
  p.width = width;
  p.height = height;
  // A frame rate of 0 becomes 1, so the numerator can't be 0 for it. NTSC turns 30 into
  // 30000/1001, about 29.97.
  const auto rate = std::max<std::uint32_t>(frame_rate, 1);
  p.fps_num = ntsc ? rate * 1000 : rate;
  p.fps_den = ntsc ? 1001 : 1;
  p.bitrate_kbps = choice.video_kbps <= kLeastKbps ? kLeastKbps : choice.video_kbps;
  p.keyframe_s = choice.keyframe_s;
  p.profile = profile_code(choice.profile);
  p.hw_option = choice.hw_flag && !p.is_x264;
  // The found flag travels with the index because 0 is also a real position in the table.
  const auto preset = stored_option_index(choice, "preset", names_of(ziroraraz::kX264Presets));
  p.has_preset = preset.found;
  p.preset = preset.index;
  const auto tune = stored_option_index(choice, "tune", names_of(ziroraraz::kX264Tunes));
  p.has_tune = tune.found;
  p.tune = tune.index;
  return p;
}

std::vector<std::string> unsupported_extras(const EncoderChoice& choice, std::string_view muxer_settings) {
  std::vector<std::string> notes;
  if (choice.encoder_settings.is_object() && !choice.encoder_settings.empty()) {
    std::string keys;
    for (const auto& [key, value] : choice.encoder_settings.items()) {
      if (!keys.empty()) keys += ", ";
      keys += key;
    }
    notes.push_back("the encoder's own options (" + keys + ")");
  }
  const auto muxer = base::trim(muxer_settings);
  if (!muxer.empty()) notes.push_back("the muxer settings (" + std::string(muxer) + ")");
  return notes;
}

Value encoder_option_list(std::string_view encoder) {
  Value out = Value::array();
  if (!is_x264(encoder)) return out;
  out.push_back(list_property("preset", "Preset",
                              "Slower presets look better at the same size and use more of the computer.",
                              names_of(ziroraraz::kX264Presets), "veryfast"));
  out.push_back(list_property("tune", "Tune", "What the picture is mostly like; leave it off if unsure.",
                              names_of(ziroraraz::kX264Tunes), ""));
  return out;
}

EncoderSupport engine_encoder_support() {
  // Both members are functions, not answers, so nothing is asked until a check needs it.
  return {[] { return ziroraraz::engine_ffmpeg_path().has_value(); }, engine_has_h264_encoder};
}

std::optional<std::string> check_encoder_support(std::string_view encoder, const EncoderSupport& support) {
  // This comes first, so a name holding both x264 and hevc gets the download hint while FFmpeg is
  // absent and the HEVC reason once it is there.
  if (is_x264(encoder) && !(support.ffmpeg_present && support.ffmpeg_present())) {
    return refusal(
        "x264 or Lossless before FFmpeg is downloaded (Go live \u203a Vertical \u203a Cut it from your stream "
        "fetches it)");
  }
  if (!encoder_family_supported(encoder)) return refusal("this encoder (ours is H.264 or HEVC on the Mac's hardware)");
  if (auto why = h264_encoder_refusal(encoder, support.h264_available)) return refusal(*why);
  return std::nullopt;
}

}  // namespace corvalith::studio
