// The checks a quality change of one destination passes before anything runs:
// whether its quality may be its own at all, whether a quality of its own can be
// encoded and sent to that platform, and which quality a light destination gets
// from the light stream (asking for exactly that one changes nothing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "golive/golive_config.hpp"
#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::golive {

// Why a quality is refused: `invalid` ones are the request's own fault (the
// message alone); the others carry a code and a hint.
struct QualityRefusal {
  bool invalid = false;
  std::string code;
  std::string message;
  std::string hint;
  bool operator==(const QualityRefusal&) const = default;
};

// The vertical canvas's width and height, when the Studio reports them.
using VerticalCanvasSize = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// A server of the user's own that is sent the Studio's stream as it is.
[[nodiscard]] QualityRefusal direct_server_lock();

[[nodiscard]] std::optional<QualityRefusal> destination_quality_locked(const DestinationConfig& destination,
                                                                       const DestinationQuality& requested,
                                                                       bool vertical_from_cut);

// `os`: the operating system the Studio's last report names, when there is one.
[[nodiscard]] std::optional<QualityRefusal> validate_custom_quality(const DestinationConfig& destination,
                                                                    const DestinationQuality& requested,
                                                                    bool ignore_service_limits,
                                                                    const VideoProfile& output,
                                                                    const std::optional<std::string>& os,
                                                                    VerticalCanvasSize vertical_canvas);

// What the light request byte says: turn light off, on, or leave it unsaid.
inline constexpr std::uint8_t kLightOff = 0;
inline constexpr std::uint8_t kLightOn = 1;
inline constexpr std::uint8_t kLightNotGiven = 2;

// The quality the light stream gives the destination while OBS sends one
// stream; none unless it is a light destination that would get it.
[[nodiscard]] std::optional<CustomQuality> light_quality_for_obs(const DestinationConfig& destination,
                                                                 const VideoProfile& output,
                                                                 bool ignore_service_limits,
                                                                 std::uint8_t light_request, bool live_from_obs);

}  // namespace corvalith::golive
