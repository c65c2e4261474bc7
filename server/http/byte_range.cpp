/*
 * Parses a Range header against the file's size into one inclusive range. The unit and the dash
 * are checked first, then the form is chosen by which side of the dash is empty, and a last test
 * drops ranges that start past the end or run backwards.
 */
#include "server/http/byte_range.hpp"

#include <charconv>

#include "base/text/whitespace.hpp"

namespace corvalith::server {

namespace {

// std::from_chars takes no plus sign, so one is removed here; "++5" still fails on the second.
// Trailing text and numbers over 64 bits give none.
std::optional<std::uint64_t> range_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<ByteRange> parse_byte_range(std::string_view header, std::uint64_t total) {
  std::string_view text = base::trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (!text.starts_with(kUnit)) return std::nullopt;
  text.remove_prefix(kUnit.size());
  // An empty file is refused here, before total - 1 below could wrap around.
  if (text.find(',') != std::string_view::npos || total == 0) return std::nullopt;
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view start_text = base::trim(text.substr(0, dash));
  const std::string_view end_text = base::trim(text.substr(dash + 1));

  ByteRange r;
  if (start_text.empty()) {
    const auto n = range_number(end_text);
    if (!n || *n == 0) return std::nullopt;
    // The last n bytes: 200 of 1000 gives 800 to 999. Comparing first keeps the subtraction from
    // wrapping, so 5000 of 1000 gives the whole file.
    r = {*n >= total ? 0 : total - *n, total - 1};
  } else {
    const auto s = range_number(start_text);
    if (!s) return std::nullopt;
    r.start = *s;
    if (end_text.empty()) {
      r.end = total - 1;
    } else {
      const auto e = range_number(end_text);
      if (!e) return std::nullopt;
      r.end = std::min(*e, total - 1);
    }
  }
  // For 1000 bytes, "bytes=1000-" fails the first test and "bytes=500-400" the second.
  if (r.start >= total || r.start > r.end) return std::nullopt;
  return r;
}

}  // namespace corvalith::server
