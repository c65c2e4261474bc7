// Whole numbers typed as text: chat command arguments such as "+50" or "-3".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvalith::base {

// ASCII digits after at most one "+" or "-"; none when anything else is in
// the text, when there are no digits, or when the value leaves 64 bits.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text) noexcept;

}  // namespace corvalith::base
