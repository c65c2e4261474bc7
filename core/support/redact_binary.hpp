// Cleaning raw crash artifacts (minidumps, memory dumps) of secrets and
// personal data in place: the buffer keeps its length and structure, and
// every byte or UTF-16 unit that belongs to a known value or to a pattern
// found in its single-byte or UTF-16LE text is overwritten with "*".
// The known values are sought in one pass over the buffer, however many
// there are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::core {

void redact_binary_in_place(std::span<std::uint8_t> buffer, std::span<const std::string> secrets,
                            std::span<const std::string> user_names);

// Overwrites every UTF-16LE occurrence of the value (as written, or in its
// lower- or upper-case form, ASCII letters in either case) with U+002A units.
void redact_utf16_occurrences(std::span<std::uint8_t> buffer, std::string_view value);

}  // namespace corvalith::core
