// The quality one destination really gets: what it asked for (its canvas's or
// one of its own) fitted to its canvas and to its platform's limits, and the
// quality of the light encode that slow routes and light destinations take.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "golive/destination_view.hpp"
#include "golive/golive_config.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::golive {

// Why a destination's quality differs from the one it asked for; its form is a
// destination row's "capped".
using DestinationCap = CappedQuality;

struct QualityFit {
  std::optional<DestinationCap> cap;
  std::optional<std::string> note;
  EncodeQuality quality;
  bool separate_encode = false;
  bool auto_fitted = false;
};

struct QualityResolution {
  std::optional<DestinationCap> cap;
  std::optional<std::string> note;
  EncodeQuality quality;
  bool separate_encode = false;
  bool auto_fitted = false;
  std::optional<PlatformLimits> limits;  // none: nothing limits it
};

// WebRTC servers: H.264 or HEVC, keyframes at most every 2 s, no B-frames.
[[nodiscard]] PlatformLimits whip_limits();

// The limits of a destination by how it is sent: none for SRT and RIST.
[[nodiscard]] std::optional<PlatformLimits> destination_limits(const PlanDestination& row);

// Whether a platform's limits bind this destination: WebRTC's always do.
[[nodiscard]] bool limits_apply(const std::optional<PlatformLimits>& limits, const PlanDestination& row,
                                bool ignore_service_limits);

// The canvas's quality, or a request, brought within the limits; the text of
// an error says why the request can't be used.
[[nodiscard]] std::expected<QualityFit, std::string> fit_quality_to_limits(const CanvasProfile& canvas,
                                                                          const std::optional<PlatformLimits>& limits,
                                                                          const DestinationQuality& request,
                                                                          bool ignore);

[[nodiscard]] QualityResolution resolve_destination_quality(const PlanDestination& row, const CanvasProfile& canvas,
                                                            bool vertical_from_cut, bool ignore_service_limits);

// A request made workable: inside the canvas, at a rate the canvas divides,
// within 500 to 60,000 kbps, and within the limits when they apply.
[[nodiscard]] CustomQuality fit_custom_quality(const CustomQuality& request, const CanvasProfile& canvas,
                                               const std::optional<PlatformLimits>& limits, bool ignore);

// At most 720 lines, 500 to 3,000 kbps, keyframes every 1 or 2 s, H.264.
[[nodiscard]] EncodeQuality light_quality(const CanvasProfile& canvas, bool whip_present);
[[nodiscard]] CustomQuality light_quality_for_limits(const CanvasProfile& canvas,
                                                     const std::optional<PlatformLimits>& limits, bool ignore);

}  // namespace corvalith::golive
