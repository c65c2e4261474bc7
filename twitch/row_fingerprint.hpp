// A stable id for an imported row that carries none of its own: the same five
// values always give the same id, and a value split differently between two
// neighbouring fields gives another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::twitch {

// "h" and the 64-bit FNV-1a of the fields, each followed by 0x1F, as 16 lowercase hex digits.
[[nodiscard]] std::string fnv_row_id(std::int64_t a, std::string_view b, std::int64_t c, std::string_view d,
                                     std::optional<std::string_view> e);

}  // namespace corvalith::twitch
