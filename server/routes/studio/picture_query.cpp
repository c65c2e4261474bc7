/*
 * Reads a request's query into a PictureQuery in one pass over its pairs, in the order they come.
 * A known key is first checked for a repeat, then its value is read by a small helper. The first
 * failure ends the pass with its text as the error, so of two bad members the earlier one is
 * reported. Unknown keys are skipped, and members not given keep the defaults of PictureQuery.
 */
#include "server/routes/studio/picture_query.hpp"

#include <charconv>
#include <system_error>
#include <utility>

#include "server/http/route_params.hpp"

namespace corvalith::server {

namespace {

// A decimal of the target type with an optional sign ("-" only where it fits), in
// the words of the query readers the page's other routes answer with.
template <class N>
std::expected<N, std::string> decimal(std::string_view text) {
  // std::from_chars takes no leading "+", so it is dropped here; a lone "+" then counts as empty
  // text.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::unexpected(std::string("cannot parse integer from empty string"));
  N n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Range is tested before leftovers: "4294967296px" as a 32-bit width is too large, not an
  // invalid digit.
  if (ec == std::errc::result_out_of_range) {
    return std::unexpected(std::string(text.starts_with('-') ? "number too small to fit in target type"
                                                             : "number too large to fit in target type"));
  }
  // from_chars stops at the first non-digit without an error: "12px" gives 12 with end at the "p",
  // so end must also have reached the end of the text.
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(std::string("invalid digit found in string"));
  }
  return n;
}

std::expected<bool, std::string> flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::unexpected(std::string("provided string was not `true` or `false`"));
}

std::string duplicate(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

}  // namespace

std::expected<PictureQuery, std::string> read_picture_query(std::optional<std::string_view> query) {
  PictureQuery q;
  // w and filters are marked as seen by these flags; scene and item show it by holding a value.
  bool have_w = false;
  bool have_filters = false;
  for (auto& [key, value] : query_pairs(query)) {
    if (key == "scene") {
      if (q.scene) return std::unexpected(duplicate(key));
      q.scene = std::move(value);
    } else if (key == "item") {
      if (q.item) return std::unexpected(duplicate(key));
      auto item = decimal<std::int64_t>(value);
      if (!item) return std::unexpected(std::move(item.error()));
      q.item = *item;
    } else if (key == "w") {
      // Asked before the value is read, so "w=5&w=x" answers the duplicate, not the bad digit.
      if (have_w) return std::unexpected(duplicate(key));
      // An unsigned width has no "-": "-0" is refused as well.
      if (value.starts_with('-')) return std::unexpected(std::string("invalid digit found in string"));
      auto w = decimal<std::uint32_t>(value);
      if (!w) return std::unexpected(std::move(w.error()));
      q.w = *w;
      have_w = true;
    } else if (key == "filters") {
      if (have_filters) return std::unexpected(duplicate(key));
      auto f = flag(value);
      if (!f) return std::unexpected(std::move(f.error()));
      q.filters = *f;
      have_filters = true;
    }
  }
  return q;
}

}  // namespace corvalith::server
