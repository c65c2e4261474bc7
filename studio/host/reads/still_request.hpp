// What a picker's still shows, read from its command: a display, a window, or a
// device named by a setting's text. A request that names nothing usable is no
// still at all ({"image": null}), never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::studio {

namespace still {
struct Screen { std::uint32_t index = 0; friend bool operator==(const Screen&, const Screen&) = default; };
struct Window { std::uint32_t id = 0; friend bool operator==(const Window&, const Window&) = default; };
struct Named { std::string text; friend bool operator==(const Named&, const Named&) = default; };
}  // namespace still
using StillTarget = std::variant<still::Screen, still::Window, still::Named>;

struct StillRequest {
  std::string kind;
  std::string key;
  json::Value value;
  StillTarget target;
  std::uint32_t width = 0;  // 64 to 320
  bool fresh = false;
};

// Stills are small: they travel inside a JSON answer.
inline constexpr std::uint32_t kSmallestStill = 64;
inline constexpr std::uint32_t kLargestStill = 320;
[[nodiscard]] std::uint32_t still_width(std::uint32_t asked);

[[nodiscard]] StillRequest still_request(const command::ScreenStill& asked);
// None when the value doesn't fit its target (a window or display id that is no
// whole number from 0 to 4294967295, a device name that is blank).
[[nodiscard]] std::optional<StillRequest> still_request(const command::DeviceStill& asked);

// The answer for "nothing to show".
[[nodiscard]] json::Value no_still();

}  // namespace corvalith::studio
