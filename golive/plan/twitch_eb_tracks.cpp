/*
 * Works out which smaller versions of the main picture can be encoded beside the rest of the plan.
 * Before any outputs are known, a trial plan is run with a fixed ladder and the versions it keeps
 * are counted. Once outputs are known they are turned into a MainEncode, and another trial plan
 * tells whether that stays within the budget. Both trials work on a copy of the input, so the
 * caller's plan is left as it was.
 */
#include "golive/plan/twitch_eb_tracks.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/json/value.hpp"
#include "base/text/ascii.hpp"
#include "golive/limits/output_checks.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::golive {

namespace {

// Width, height and kbps, highest first. Steps are pushed in this order, so the probe lists its
// versions from high to low.
constexpr std::array<RenditionStep, 4> kLadder{{{1280, 720, 3000}, {852, 480, 1500}, {640, 360, 800}, {426, 240, 400}}};
constexpr std::size_t kMostRenditions = 4;
constexpr std::uint32_t kLeastRenditionKbps = 300;
// Bounds the fallback taken from the main profile; a bitrate the output itself asks for is not cut
// to it.
constexpr std::uint32_t kOutputKbpsCap = 6000;
constexpr std::uint32_t kDefaultKeyframeS = 2;

bool even(std::uint32_t v) { return v % 2 == 0; }
// Clears the lowest bit to round down, 721 to 720. Both 0 and 1 would become 0, so 2 is the floor.
std::uint32_t even_side(std::uint32_t v) { return std::max(v & ~1U, 2U); }

// "keyint_sec" as a whole number of seconds, 1 and up; none otherwise.
std::optional<std::uint32_t> keyframe_seconds(const json::Value& settings) {
  if (!settings.is_object()) return std::nullopt;
  const auto it = settings.find("keyint_sec");
  if (it == settings.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned value may lie beyond int64, so it is compared as uint64. Too large a number gives
  // none instead of being cut to 32 bits.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v >= 1 && v <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(v);
    return std::nullopt;
  }
  const auto v = it->get<std::int64_t>();
  if (v >= 1 && v <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(v);
  return std::nullopt;
}

VideoCodec codec_of_encoder(std::string_view encoder) {
  const std::string name = base::ascii_lower(encoder);
  // The first match wins, so "av1_over_h264" is Av1; a name with none of these marks counts as
  // H264.
  if (name.contains("hevc") || name.contains("h265")) return VideoCodec::Hevc;
  if (name.contains("av1")) return VideoCodec::Av1;
  return VideoCodec::H264;
}

}  // namespace

std::optional<std::uint32_t> plan_twitch_eb_tracks(const PlanInput& input) {
  // Versions set in the Studio's own outputs don't say what this computer could add.
  const EncodeQuality base = input.main_encode && !input.main_encode->from_output_settings
                                 ? input.main_encode->quality
                                 : fit_profile_to_reference_limits(input.main_profile);
  MainEncode probe{.quality = base};
  for (const auto& step : kLadder) {
    // Strictly lower: a 720 base skips the 720 step and leaves 480, 360 and 240.
    if (step.height < base.height) probe.renditions.push_back(step);
  }
  PlanInput trial = input;
  trial.main_encode = std::move(probe);
  const auto plan = plan_encode_groups(trial);
  for (const auto& g : plan.groups) {
    // The 1 is the main video itself, so a group that kept no versions still gives 1.
    if (g.carries_renditions) return static_cast<std::uint32_t>(1 + g.renditions.size());
  }
  return std::nullopt;
}

bool plan_with_twitch_eb(const PlanInput& input, const MainEncode& main_encode) {
  // Without versions there is nothing extra to fit, so this is true even if the plan is already
  // over budget.
  if (main_encode.renditions.empty()) return true;
  PlanInput trial = input;
  trial.main_encode = main_encode;
  return plan_encode_groups(trial).budget.status != BudgetStatus::Over;
}

std::vector<RenditionStep> renditions_from_outputs(const std::vector<twitch_eb::Encode>& outputs,
                                                   std::uint32_t main_height) {
  std::vector<RenditionStep> out;
  for (std::size_t i = 1; i < outputs.size() && out.size() < kMostRenditions; ++i) {
    const auto& o = outputs[i];
    // Skipped outputs don't use up one of the four places, as the loop bound counts what was kept.
    if (o.height <= 1 || o.height >= main_height || o.width <= 1 || !even(o.width) || !even(o.height)) continue;
    out.push_back({o.width, o.height, std::max(encoder_settings_bitrate(o.settings), kLeastRenditionKbps)});
  }
  return out;
}

std::optional<MainEncode> studio_encode_profile(const std::vector<twitch_eb::Encode>& outputs,
                                                const CanvasProfile& main) {
  if (outputs.empty()) return std::nullopt;
  const auto& first = outputs.front();
  MainEncode out;
  out.renditions = renditions_from_outputs(outputs, first.height);
  out.from_output_settings = true;
  EncodeQuality& q = out.quality;
  q.width = even_side(first.width);
  q.height = even_side(first.height);
  q.fps = main.canvas_fps;
  if (first.framerate) {
    // Whole frames, rounded down: 60000/1001 gives 59. A denominator of 0 is read as 1, and a
    // result of 0 is raised to 1.
    q.fps = std::max(first.framerate->numerator / std::max(first.framerate->denominator, 1U), 1U);
  }
  q.codec = codec_of_encoder(first.type);
  const std::uint32_t asked = encoder_settings_bitrate(first.settings);
  // Without a usable bitrate, a main profile at 9000 kbps gives 6000 here.
  q.kbps = asked > 0 ? asked : std::min(main.quality.kbps, kOutputKbpsCap);
  q.keyframe_s = keyframe_seconds(first.settings).value_or(kDefaultKeyframeS);
  q.audio_kbps = main.quality.audio_kbps;
  q.canvas = DestinationCanvas::Main;
  q.flag_a = main.quality.flag_a;
  q.flag_b = false;
  q.flag_c = main.no_bframes;
  return out;
}

}  // namespace corvalith::golive
