// What the encode plan works from: the canvases and their qualities, the
// encode the main stream carries, one row per configured destination, and
// this computer's encode budget. Every value is a copy, so the planner runs
// without any of the engine's locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "golive/direct/direct_target.hpp"
#include "golive/golive_config.hpp"
#include "golive/encode_plan_view.hpp"

namespace corvalith::golive {

// One encode's quality. In a plan's qualities flag B asks for constant bitrate
// and flag C for no B-frames; flag A is an encoder setting byte that must match
// for two qualities to share an encode.
struct EncodeQuality {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  std::uint32_t keyframe_s = 2;
  std::uint32_t audio_kbps = 160;
  VideoCodec codec = VideoCodec::H264;
  DestinationCanvas canvas = DestinationCanvas::Main;
  std::uint8_t flag_a = 0;
  bool flag_b = false;
  bool flag_c = false;
  bool operator==(const EncodeQuality&) const = default;
};

// A canvas as the Studio's profile gives it. In `quality` flag B is the
// profile's "constant bitrate where a platform asks" and flag C is unused;
// `canvas_quality` moves them into the plan's meaning.
struct CanvasProfile {
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::uint32_t canvas_fps = 0;
  EncodeQuality quality;
  bool no_bframes = false;
  bool operator==(const CanvasProfile&) const = default;
};

// The canvas's quality as the plan compares destinations with it.
[[nodiscard]] EncodeQuality canvas_quality(const CanvasProfile& profile);

struct RenditionStep {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t kbps = 0;
  bool operator==(const RenditionStep&) const = default;
};

// The encode the main stream uses or will use, with the smaller renditions it
// carries for Twitch's enhanced broadcasting.
struct MainEncode {
  std::vector<RenditionStep> renditions;
  EncodeQuality quality;
  bool from_output_settings = false;
  bool operator==(const MainEncode&) const = default;
};

// The Studio's video settings as go-live plans from them.
struct VideoProfile {
  std::uint32_t output_width = 1920;
  std::uint32_t output_height = 1080;
  std::uint32_t canvas_width = 1920;
  std::uint32_t canvas_height = 1080;
  std::uint32_t fps = 30;
  std::uint32_t kbps = 6000;
  std::uint32_t audio_kbps = 160;
  std::uint32_t keyframe_s = 2;
  VideoCodec codec = VideoCodec::H264;
  std::uint8_t flag_a = 0;
  bool flag_b = false;  // constant bitrate where a platform asks for it
  bool b_frames = false;
  bool software_encoder = false;
  std::uint8_t twitch_profile = 0;
  bool operator==(const VideoProfile&) const = default;
};

// The main canvas of a profile: keyframes every 2 s when it names none.
[[nodiscard]] CanvasProfile main_canvas_profile(const VideoProfile& profile);

// What this computer can encode at once, and what already runs beside the plan.
struct EncodeBudgetInput {
  std::optional<double> limit_mpx_s;
  std::optional<std::string> note;
  std::optional<std::uint32_t> max_sessions;
  double used_mpx_s = 0;
  std::uint32_t used_sessions = 0;
  bool reserve_session = false;
  bool count_canvas_encode = false;  // the Studio also encodes its main canvas itself
  bool software_encoder = false;
  BudgetSource source = BudgetSource::Unknown;
  bool operator==(const EncodeBudgetInput&) const = default;
};

// A destination's saved quality: same as its canvas, or its own (the codec
// optional).
struct PlanDestination {
  std::string id;
  std::string platform_label;
  std::optional<std::string> brand;
  DestinationQuality quality;
  bool vertical = false;
  bool enabled_now = false;
  bool can_start = false;
  bool standby = false;
  bool light = false;
  bool enhanced = false;
  bool on_lighter_route = false;
  std::uint8_t twitch_profile_flag = 0;
  DestinationKind kind = DestinationKind::Custom;
  std::optional<DirectKind> transport;  // none: RTMP
  bool operator==(const PlanDestination&) const = default;
};

struct PlanInput {
  EncodeBudgetInput budget;
  std::vector<PlanDestination> destinations;
  std::optional<MainEncode> main_encode;
  CanvasProfile main_profile;
  std::optional<CanvasProfile> vertical_profile;
  bool vertical_from_cut = false;
  bool ignore_service_limits = false;
  bool whip_simulcast = false;
};

// The profile fitted to a 1080p60, 6000 kbps, 2 s keyframe platform: what the
// main stream carries when nothing else says.
[[nodiscard]] EncodeQuality fit_profile_to_reference_limits(const CanvasProfile& main);

}  // namespace corvalith::golive
