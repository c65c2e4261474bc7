/*
 * Writes a pack's rows into the live tables inside one write transaction. For each table on the
 * fixed list it asks SQLite for the columns, puts the object rows through pack_row_problem, and
 * upserts those that pass with a statement built from the columns they share with the table. A
 * row's problem only adds it to the returned list, while an error ends the transaction and the
 * call. The caller's media entries are written last, over what the media rows claimed.
 */
#include "store/pack/pack_merge.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "store/pack/pack_tables.hpp"

namespace corvalith::store {

namespace {

struct Column {
  std::string name;
  bool primary_key = false;
};

StoreResult<std::vector<Column>> table_columns(Connection& c, std::string_view table) {
  // The name is one of the pack tables, never the pack's own text.
  return query_rows(c, fmt::format("PRAGMA table_info({})", table), {}, [](const Row& r) -> StoreResult<Column> {
    // In table_info's result, field 1 is the column's name and field 5 its place in the primary
    // key, counted from 1, or 0 outside the key.
    CORVALITH_TRY(std::string name, r.text(1));
    CORVALITH_TRY(const std::int64_t pk, r.i64(5));
    return Column{std::move(name), pk != 0};
  });
}

// The bound form of one JSON value; texts the statement needs are kept in
// `texts` until it has run.
Param bind_value(const json::Value& v, std::vector<std::string>& texts) {
  if (v.is_null()) return nullptr;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // SQLite integers are signed 64-bit: 9223372036854775807 is still bound as an integer,
    // 9223372036854775808 as a double.
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
    return static_cast<double>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return v.get<double>();
  texts.push_back(v.is_string() ? v.get<std::string>() : json::value_to_text(v));
  return std::string_view(texts.back());
}

StoreStatus upsert_row(Connection& c, std::string_view table, const std::vector<Column>& columns, const json::Value& row) {
  // Members in byte order of their names (the parsed object keeps them so).
  std::vector<const Column*> kept;
  std::vector<const json::Value*> values;
  for (const auto& [name, value] : row.items()) {
    const auto col = std::find_if(columns.begin(), columns.end(), [&](const Column& k) { return k.name == name; });
    // Members without a matching column are dropped, so the names put into the SQL are always the
    // table's own.
    if (col == columns.end()) continue;
    kept.push_back(&*col);
    values.push_back(&value);
  }
  if (kept.empty()) return {};

  std::string names, places, updates, conflict;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    names += fmt::format("{}\"{}\"", i ? ", " : "", kept[i]->name);
    places += fmt::format("{}?{}", i ? ", " : "", i + 1);
    // Key columns are left out of the update. A viewers row with id and note gives places ?1, ?2
    // and the single update "note" = excluded."note".
    if (!kept[i]->primary_key) updates += fmt::format("{}\"{}\" = excluded.\"{}\"", updates.empty() ? "" : ", ", kept[i]->name, kept[i]->name);
  }
  for (const Column& k : columns) {
    if (k.primary_key) conflict += fmt::format("{}\"{}\"", conflict.empty() ? "" : ", ", k.name);
  }
  std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table, names, places);
  // An upsert, never INSERT OR REPLACE: replacing deletes the stored row,
  // and with foreign keys on that takes its children with it.
  if (!conflict.empty()) {
    // A row of key columns alone has nothing to update, so an existing row is left as it is.
    sql += updates.empty() ? fmt::format(" ON CONFLICT ({}) DO NOTHING", conflict)
                           : fmt::format(" ON CONFLICT ({}) DO UPDATE SET {}", conflict, updates);
  }
  std::vector<std::string> texts;
  // The bound views point into these strings; without the reserve a push_back could move them and
  // leave earlier views dangling.
  texts.reserve(values.size());
  std::vector<Param> params;
  params.reserve(values.size());
  for (const json::Value* v : values) params.push_back(bind_value(*v, texts));
  CORVALITH_TRY(auto st, Statement::prepare(c, sql));
  CORVALITH_CHECK_OR_RETURN(st.bind(std::span<const Param>(params)));
  CORVALITH_CHECK_OR_RETURN(st.execute());
  return {};
}

}  // namespace

StoreResult<std::vector<SkippedPackRow>> import_pack_tables(Database& db, std::span<const PackTableRows> tables,
                                                            const std::map<std::string, PackMediaEntry>& media) {
  std::vector<SkippedPackRow> skipped;
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) -> StoreStatus {
    skipped.clear();
    for (const PackTableRows& t : tables) {
      // The table name goes into the statements, so only the fixed pack
      // tables are ever named there.
      const auto known = std::find(kPackTables.begin(), kPackTables.end(), t.table);
      if (known == kPackTables.end()) continue;
      CORVALITH_TRY(const std::vector<Column> columns, table_columns(c, *known));
      if (columns.empty()) continue;
      for (std::size_t i = 0; i < t.rows.size(); ++i) {
        if (!t.rows[i].is_object()) continue;
        // The check and the upsert share this working copy, while a skipped row is named from the
        // pack's own row.
        json::Value row = t.rows[i];
        CORVALITH_TRY(auto problem, pack_row_problem(c, *known, row, media));
        if (problem) {
          skipped.push_back({t.table, pack_row_name(t.rows[i], i), to_text(*problem)});
          continue;
        }
        CORVALITH_CHECK_OR_RETURN(upsert_row(c, *known, columns, row));
      }
    }
    // Must follow the row loop, or an upsert would put the pack's claims back. An id without a row
    // matches nothing.
    for (const auto& [id, m] : media) {
      CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE media SET kind = ?1, mime = ?2, bytes = ?3, sha256 = ?4 WHERE id = ?5",
                    {media_kind_text(m.kind), m.mime, static_cast<std::int64_t>(m.bytes), m.sha256, id}));
    }
    return {};
  }));
  return skipped;
}

}  // namespace corvalith::store
