#include "server/routes/studio/sources/picture_query.hpp"

#include <utility>

#include "server/http/route_params.hpp"
#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {


std::expected<PictureQuery, std::string> read_picture_query(std::optional<std::string_view> query) {
  PictureQuery q;
  bool have_w = false;
  bool have_filters = false;
  for (auto& [key, value] : query_pairs(query)) {
    if (key == "scene") {
      if (q.scene) return std::unexpected(duplicate_query_field(key));
      q.scene = std::move(value);
    } else if (key == "item") {
      if (q.item) return std::unexpected(duplicate_query_field(key));
      auto item = query_decimal<std::int64_t>(value);
      if (!item) return std::unexpected(std::move(item.error()));
      q.item = *item;
    } else if (key == "w") {
      if (have_w) return std::unexpected(duplicate_query_field(key));
      // An unsigned width has no "-": "-0" is refused as well.
      if (value.starts_with('-')) return std::unexpected(std::string("invalid digit found in string"));
      auto w = query_decimal<std::uint32_t>(value);
      if (!w) return std::unexpected(std::move(w.error()));
      q.w = *w;
      have_w = true;
    } else if (key == "filters") {
      if (have_filters) return std::unexpected(duplicate_query_field(key));
      auto f = query_flag(value);
      if (!f) return std::unexpected(std::move(f.error()));
      q.filters = *f;
      have_filters = true;
    }
  }
  return q;
}

}  // namespace corvalith::server
