/*
 * Converts one result row by asking each column for the type it holds and reading it with the
 * matching accessor. The first column that can't be read ends the conversion with that error, so
 * no partial object is returned.
 */
#include "store/db/row_json.hpp"

#include <cmath>

namespace corvalith::store {

StoreResult<nlohmann::json> row_to_json(const Row& row, std::span<const std::string_view> names) {
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int idx = static_cast<int>(i);
    auto t = row.type(idx);
    if (!t) return std::unexpected(std::move(t.error()));
    nlohmann::json v;
    switch (*t) {
      case ColumnType::Integer: v = *row.i64(idx); break;
      case ColumnType::Real: {
        const double d = *row.real(idx);
        // JSON has no infinity or NaN, so v keeps its initial null.
        if (std::isfinite(d)) v = d;
        break;
      }
      case ColumnType::Text: {
        auto s = row.text(idx);
        if (!s) return std::unexpected(std::move(s.error()));
        v = std::move(*s);
        break;
      }
      case ColumnType::Blob:
      case ColumnType::Null: break;
    }
    out[std::string(names[i])] = std::move(v);  // a repeated name: the later column wins
  }
  return out;
}

}  // namespace corvalith::store
