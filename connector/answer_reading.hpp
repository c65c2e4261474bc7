// Reading platform answers member by member: a member that is missing or has
// another JSON type counts as absent, so one malformed member never stops the
// rest of an answer from being read. Paths are JSON Pointers ("/data/0/id").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::connector {

// The value the pointer names; none when a step is missing or the pointer is
// not well formed. "" names the value itself.
[[nodiscard]] const json::Value* find_at(const json::Value& value, std::string_view pointer);

// A JSON string.
[[nodiscard]] std::optional<std::string> text_at(const json::Value& value, std::string_view pointer);
// A JSON string that is not empty.
[[nodiscard]] std::optional<std::string> filled_text_at(const json::Value& value, std::string_view pointer);
// A JSON number holding a non-negative integer.
[[nodiscard]] std::optional<std::uint64_t> count_at(const json::Value& value, std::string_view pointer);
// Only JSON true.
[[nodiscard]] bool flag_at(const json::Value& value, std::string_view pointer);

// A count written as a JSON number or as decimal text (trimmed, one optional
// "+", digits only, no overflow); none for anything else.
[[nodiscard]] std::optional<std::uint64_t> count_or_digits(const json::Value* value);

// Decimal digits after at most one "+"; none for anything else or past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned_digits(std::string_view text) noexcept;

}  // namespace corvalith::connector
