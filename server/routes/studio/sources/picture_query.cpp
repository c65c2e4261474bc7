/*
 * Reads a picture query pair by pair into a PictureQuery and stops at the first value that is bad
 * or repeated.
 */
#include "server/routes/studio/sources/picture_query.hpp"

#include <utility>

#include "server/http/route_params.hpp"
#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {


std::expected<PictureQuery, std::string> read_picture_query(std::optional<std::string_view> query) {
  const auto as_text = [](std::string_view t) { return std::expected<std::string, std::string>(std::string(t)); };
  PictureQuery q;
  // w and filters wait in optionals because their defaults in q would hide whether the key was
  // already seen.
  std::optional<std::uint32_t> w;
  std::optional<bool> filters;
  for (auto& [key, value] : query_pairs(query)) {
    // Starts out as success, so an unknown key is passed over.
    std::expected<void, std::string> read;
    if (key == "scene") read = read_query_once(q.scene, key, value, as_text);
    if (key == "item") read = read_query_once(q.item, key, value, query_decimal<std::int64_t>);
    if (key == "w") read = read_query_once(w, key, value, query_width);
    if (key == "filters") read = read_query_once(filters, key, value, query_flag);
    if (!read) return std::unexpected(std::move(read.error()));
  }
  if (w) q.w = *w;
  q.filters = filters.value_or(false);
  return q;
}

}  // namespace corvalith::server
