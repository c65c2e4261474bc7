// One query value read as a Studio route's field, refused in the words of the
// router's query reader: "invalid digit found in string", "provided string was
// not `true` or `false`", "duplicate field `w`".
#pragma once

#include <charconv>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace corvalith::server {

// A decimal with an optional "+" (and "-" where the type is signed).
template <class N>
[[nodiscard]] std::expected<N, std::string> query_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::unexpected(std::string("cannot parse integer from empty string"));
  N n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc::result_out_of_range) {
    return std::unexpected(std::string(text.starts_with('-') ? "number too small to fit in target type"
                                                             : "number too large to fit in target type"));
  }
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(std::string("invalid digit found in string"));
  }
  return n;
}

// Trimmed and lower-cased: "1", "true", "yes" and "0", "false", "no"; empty is false.
[[nodiscard]] std::expected<bool, std::string> parse_query_bool(std::string_view text);
// Exactly "true" or "false".
[[nodiscard]] std::expected<bool, std::string> query_flag(std::string_view text);
[[nodiscard]] std::string duplicate_query_field(std::string_view key);

}  // namespace corvalith::server
