// The queries of the pickers' still routes, read as the router's query reader
// reads them: a refusal is its plain-text reason ("missing field `kind`",
// "duplicate field `w`", "invalid boolean query value: on"). The width is capped
// at 320 here; the Studio sets the rest of its limits.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::server {

inline constexpr std::uint32_t kStillWidth = 240;
inline constexpr std::uint32_t kWidestStill = 320;

// A device, display or window picked by one setting of a source kind.
struct StillQuery {
  std::string kind;
  std::string key;
  json::Value value;  // an integer when the text is one, else the text as sent
  std::uint32_t w = kStillWidth;
  bool fresh = false;
};
[[nodiscard]] std::expected<StillQuery, std::string> read_still_query(std::optional<std::string_view> query);

struct ScreenStillQuery {
  std::uint32_t w = kStillWidth;
  bool window = false;
  bool fresh = false;
};
[[nodiscard]] std::expected<ScreenStillQuery, std::string> read_screen_still_query(
    std::optional<std::string_view> query);

// An optional sign and digits only, within a signed 64-bit integer: that number.
// Anything else, the empty text included, stays text.
[[nodiscard]] json::Value still_setting_value(std::string_view text);

}  // namespace corvalith::server
