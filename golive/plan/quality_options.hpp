// The quality menu of every go-live destination: same as main, a ladder of
// standard sizes at the platform's bitrates, the encodes other destinations
// already use and the bounds of a quality of its own; for each choice what the
// destination would really get, whom it would share an encode with, whether it
// is above the platform's recommendation and whether it can be picked now.
// Everything here plans on copies and changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "golive/destination_view.hpp"
#include "golive/golive_config.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_switch_check.hpp"

namespace corvalith::golive {

// Who produces the stream.
enum class StreamSource : std::uint8_t { Studio, Obs, None };
CORVALITH_JSON_ENUM(StreamSource);

struct QualityCanvasSummary {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  VideoCodec codec = VideoCodec::H264;
  std::uint32_t audio_kbps = 0;
  bool operator==(const QualityCanvasSummary&) const = default;
};
CORVALITH_JSON_RECORD(QualityCanvasSummary);

struct QualityOptionResolved {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  VideoCodec codec = VideoCodec::H264;
  bool operator==(const QualityOptionResolved&) const = default;
};
CORVALITH_JSON_RECORD(QualityOptionResolved);

struct QualityOption {
  std::string id;
  std::string label;
  DestinationQuality quality;
  QualityOptionResolved resolved;
  bool auto_fitted = false;
  bool recommended = false;
  std::optional<std::string> note;
  std::vector<std::string> shares_encoder_with;
  bool allowed = true;
  std::optional<std::string> disabled_reason;
};
CORVALITH_JSON_RECORD(QualityOption);

struct CustomQualityLimits {
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  std::uint32_t min_kbps = 500;
  std::uint32_t max_kbps = 60000;
  std::vector<std::uint32_t> fps_choices;
  std::vector<VideoCodec> codecs;
  std::uint32_t recommended_width = 0;
  std::uint32_t recommended_height = 0;
  std::uint32_t recommended_fps = 0;
  std::uint32_t recommended_kbps = 0;
  bool operator==(const CustomQualityLimits&) const = default;
};
CORVALITH_JSON_RECORD(CustomQualityLimits);

struct DestinationQualityOptions {
  std::string id;
  DestinationCanvas canvas = DestinationCanvas::Main;
  std::optional<std::string> locked_reason;
  DestinationQuality current;
  ResolvedQuality resolved;
  std::vector<QualityOption> options;  // same as main first
  std::optional<CustomQualityLimits> custom_limits;  // none: SRT, RIST and WebRTC servers
};
CORVALITH_JSON_RECORD(DestinationQualityOptions);

struct GoLiveQualityOptionsResponse {
  StreamSource source = StreamSource::None;
  QualityCanvasSummary main;
  std::optional<QualityCanvasSummary> vertical;  // none: no separate vertical picture
  EncodeBudgetCheck budget;
  std::map<std::string, DestinationQualityOptions> destinations;
};
CORVALITH_JSON_RECORD(GoLiveQualityOptionsResponse);

// A quality the menu may offer.
struct QualityCandidate {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  std::optional<VideoCodec> codec;
  bool operator==(const QualityCandidate&) const = default;
};

// H.264, HEVC where allowed, narrowed to what the platform takes; never empty.
[[nodiscard]] std::vector<VideoCodec> offered_codecs(bool hevc_allowed, const std::optional<PlatformLimits>& limits);
// The rates from 120 down that divide the canvas's and the platform takes.
[[nodiscard]] std::vector<std::uint32_t> offered_fps_choices(std::uint32_t canvas_fps,
                                                             const std::optional<PlatformLimits>& limits);
// The standard bitrate of a size and rate on a platform.
[[nodiscard]] std::uint32_t ladder_kbps(DestinationKind kind, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t fps);
[[nodiscard]] std::vector<QualityCandidate> quality_ladder(DestinationKind kind, bool vertical,
                                                           const CanvasProfile& base,
                                                           const std::vector<std::uint32_t>& fps_choices,
                                                           VideoCodec codec,
                                                           const std::optional<PlatformLimits>& limits, bool ignore);
[[nodiscard]] QualityCandidate recommended_quality(DestinationKind kind, const CanvasProfile& base,
                                                   std::uint32_t width, std::uint32_t height,
                                                   const std::vector<std::uint32_t>& fps_choices,
                                                   const std::optional<PlatformLimits>& limits, bool ignore);

// "1080p60_6000", "1080x1920p30_4500", "1080p60_6000_hevc".
[[nodiscard]] std::string quality_option_id(const QualityOptionResolved& q, bool main_canvas, bool several_codecs);
// "1080p60 · 6 Mbps", with " · HEVC" where the codec is worth telling apart.
[[nodiscard]] std::string quality_option_label(const QualityOptionResolved& q, bool several_codecs);
// "6 Mbps", "4.5 Mbps", "12 Mbps" (12,500 kbps: a tie goes to the even figure).
[[nodiscard]] std::string option_bitrate_text(std::uint32_t kbps);

// What an option is judged against, beside the plan input.
struct OptionCheckContext {
  std::optional<std::string> locked_reason;
  bool locked_by_obs = false;
  std::optional<PlatformLimits> limits;
  const EncodePlan* plan = nullptr;  // the current plan
  DestinationQuality current;
  bool outputs_running = false;
  bool enabled = false;
  bool ignore = false;
  std::span<const RunningEncodeGroup> running;
  std::span<const OnAirSender> senders;
};

struct OptionVerdict {
  QualityOptionResolved resolved;
  std::vector<std::string> shared_with;
  std::optional<std::string> note;
  std::optional<std::string> disabled_reason;
  bool auto_fitted = false;
  bool allowed = true;
};

[[nodiscard]] OptionVerdict quality_option_check(const PlanInput& input, const std::string& id,
                                                 const DestinationQuality& candidate, const OptionCheckContext& ctx);

// Everything the menus are built from, copied out of the engine.
struct QualityOptionsFacts {
  GoLiveConfig config;
  PlanInput input;  // of the current plan
  EncodePlan plan;
  VideoProfile output_settings;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> vertical_canvas;  // the Studio's, when it reports one
  bool hevc_allowed = false;
  StreamSource source = StreamSource::None;
  bool outputs_running = false;
  bool hub_live = false;  // a hub has a live input
  std::set<std::string> enabled;  // destinations that stream now, standby backups standing in too
  std::map<std::string, ResolvedQuality> resolved;
  std::vector<RunningEncodeGroup> running;
  std::vector<OnAirSender> senders;
};

[[nodiscard]] GoLiveQualityOptionsResponse build_quality_options(const QualityOptionsFacts& facts);

// Who produces the stream, by what runs and what answers.
struct SourceFacts {
  bool outputs_running = false;
  bool obs_active = false;
  bool hub_live = false;
  bool studio_running = false;
  bool obs_answered = false;
  bool obs_to_ingest = false;
};
[[nodiscard]] StreamSource stream_source(const SourceFacts& facts);

}  // namespace corvalith::golive
