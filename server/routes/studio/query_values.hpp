// One query value read as a Studio route's field, refused in the words of the
// router's query reader: "invalid digit found in string", "provided string was
// not `true` or `false`", "duplicate field `w`".
#pragma once

#include <charconv>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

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

// A width in pixels: unsigned, so "-0" is refused as well.
[[nodiscard]] std::expected<std::uint32_t, std::string> query_width(std::string_view text);

// Trimmed and lower-cased: "1", "true", "yes" and "0", "false", "no"; empty is false.
[[nodiscard]] std::expected<bool, std::string> parse_query_bool(std::string_view text);
// Exactly "true" or "false".
[[nodiscard]] std::expected<bool, std::string> query_flag(std::string_view text);
[[nodiscard]] std::string duplicate_query_field(std::string_view key);

// One member of a query, read by `read` into `slot`; a member given twice is refused.
template <class T, class Read>
[[nodiscard]] std::expected<void, std::string> read_query_once(std::optional<T>& slot, std::string_view key,
                                                               std::string_view text, Read read) {
  if (slot) return std::unexpected(duplicate_query_field(key));
  auto value = read(text);
  if (!value) return std::unexpected(std::move(value.error()));
  slot = std::move(*value);
  return {};
}

}  // namespace corvalith::server
