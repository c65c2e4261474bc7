// Reading the rows of an "id" + JSON document table so that one damaged row
// (a document that doesn't parse, a value of another storage class) is set
// aside instead of failing the whole read. The start uses it, so that one
// bad row can't stop every start; the damaged row itself is left untouched.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/db/sqlite.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

// A row whose record couldn't be read.
struct DamagedRow {
  std::string table;
  std::string id;     // as stored, or "row {rowid}" when the id itself can't be read
  std::string error;  // the reader's text
  friend bool operator==(const DamagedRow&, const DamagedRow&) = default;
};

template <class T>
struct ReadableRows {
  std::vector<T> rows;
  std::vector<DamagedRow> damaged;
};

// The rows of `sql`, which selects the rowid, the id and the document, in
// its order. Only a database failure fails the read.
template <class T>
StoreResult<ReadableRows<T>> query_readable_rows(Connection& c, std::string_view table, std::string_view sql) {
  using Read = std::variant<T, DamagedRow>;
  auto read = query_rows(c, sql, {}, [&](const Row& r) -> StoreResult<Read> {
    auto rowid = r.i64(0);
    if (!rowid) return std::unexpected(std::move(rowid.error()));
    auto id = r.text(1);
    std::string name = id ? std::move(*id) : "row " + std::to_string(*rowid);
    auto doc = read_json_column<T>(r, 2);
    if (doc) return Read(std::move(*doc));
    if (!is_decoding_failure(doc.error())) return std::unexpected(std::move(doc.error()));
    return Read(DamagedRow{std::string(table), std::move(name), to_text(doc.error())});
  });
  if (!read) return std::unexpected(std::move(read.error()));
  ReadableRows<T> out;
  for (auto& one : *read) {
    if (auto* record = std::get_if<T>(&one)) {
      out.rows.push_back(std::move(*record));
    } else {
      out.damaged.push_back(std::move(std::get<DamagedRow>(one)));
    }
  }
  return out;
}

}  // namespace corvalith::store
