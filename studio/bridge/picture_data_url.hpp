// A captured picture as text the page shows directly: a JPEG inside a "data:" URL.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::studio {

// RGBA rows, top first; `name` says whose picture it is in the failure text.
[[nodiscard]] std::expected<std::string, std::string> picture_data_url(std::span<const std::uint8_t> rgba,
                                                                       std::uint32_t width, std::uint32_t height,
                                                                       bool opaque, std::string_view name);

}  // namespace corvalith::studio
