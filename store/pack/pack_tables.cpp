/*
 * Reads a whole table into JSON objects, one per row, and gives up with the store's error at the
 * first step or row that fails.
 */
#include "store/pack/pack_tables.hpp"

#include <string>

#include "store/db/row_json.hpp"

namespace corvalith::store {

StoreResult<std::vector<json::Value>> select_table_rows(Connection& c, std::string_view table) {
  auto st = Statement::prepare(c, "SELECT * FROM " + std::string(table));
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto bound = st->bind({}); !bound) return std::unexpected(std::move(bound.error()));
  std::vector<json::Value> rows;
  std::vector<std::string> names;
  std::vector<std::string_view> name_views;
  for (;;) {
    auto row = st->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return rows;
    // Filled once, at the first row, because name_views points into these strings: growing `names`
    // later would leave the views dangling. An empty table returns before this.
    if (names.empty()) {
      for (int i = 0; i < (*row)->column_count(); ++i) names.emplace_back((*row)->name(i));
      name_views.assign(names.begin(), names.end());
    }
    auto object = row_to_json(**row, name_views);
    if (!object) return std::unexpected(std::move(object.error()));
    rows.push_back(std::move(*object));
  }
}

}  // namespace corvalith::store
