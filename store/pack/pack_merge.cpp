#include "store/pack/pack_merge.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/json/codec.hpp"
#include "base/json/json.hpp"
#include "base/try.hpp"
#include "core/design/design.hpp"
#include "core/design/design_check.hpp"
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
    TRY(std::string name, r.text(1));
    TRY(const std::int64_t pk, r.i64(5));
    return Column{std::move(name), pk != 0};
  });
}

std::optional<std::int64_t> whole_number(const json::Value& row, const char* member) {
  const auto v = row.find(member);
  if (v == row.end()) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

bool in_range(std::optional<std::int64_t> v, std::int64_t lo, std::int64_t hi) { return v && *v >= lo && *v <= hi; }

// A designs row passes when its document reads, names the row's own id and
// passes the design check; its data, kind and name then come from the
// document.
StoreResult<bool> prepare_design_row(json::Value& row) {
  const auto id = row.find("id");
  const auto data = row.find("data");
  if (id == row.end() || !id->is_string() || data == row.end() || !data->is_string()) return false;
  auto design = json::from_text<core::Design>(data->get<std::string>());
  if (!design || design->id != id->get<std::string>()) return false;
  if (!std::holds_alternative<core::design_check::Ok>(core::validate_design(*design))) return false;
  row["data"] = json::to_text(*design);
  row["kind"] = std::string(json::enum_name(core::design_kind(*design)));
  row["name"] = design->name;
  return true;
}

StoreResult<bool> row_passes(Connection& c, std::string_view table, json::Value& row,
                             const std::map<std::string, PackMediaEntry>& media) {
  if (table == "media") {
    const auto id = row.find("id");
    return id != row.end() && id->is_string() && media.contains(id->get<std::string>());
  }
  if (table == "pending_points") return in_range(whole_number(row, "points"), 1, 1'000'000'000'000);
  if (table == "imported_tips") {
    return in_range(whole_number(row, "amount_minor"), 0, std::numeric_limits<std::int64_t>::max());
  }
  if (table == "loyalty_balances") {
    if (!in_range(whole_number(row, "points"), 0, 1'000'000'000'000)) return false;
    const auto viewer = whole_number(row, "viewer_id");
    const std::int64_t id = viewer && *viewer >= 0 ? *viewer : -1;
    TRY(const std::int64_t exists, query_one(c, "SELECT EXISTS (SELECT 1 FROM viewers WHERE id = ?1)", {id}, col0_i64));
    return exists != 0;
  }
  if (table == "designs") return prepare_design_row(row);
  return true;
}

// The bound form of one JSON value; texts the statement needs are kept in
// `texts` until it has run.
Param bind_value(const json::Value& v, std::vector<std::string>& texts) {
  if (v.is_null()) return nullptr;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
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
    if (col == columns.end()) continue;
    kept.push_back(&*col);
    values.push_back(&value);
  }
  if (kept.empty()) return {};

  std::string names, places, updates, conflict;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    names += fmt::format("{}\"{}\"", i ? ", " : "", kept[i]->name);
    places += fmt::format("{}?{}", i ? ", " : "", i + 1);
    if (!kept[i]->primary_key) updates += fmt::format("{}\"{}\" = excluded.\"{}\"", updates.empty() ? "" : ", ", kept[i]->name, kept[i]->name);
  }
  for (const Column& k : columns) {
    if (k.primary_key) conflict += fmt::format("{}\"{}\"", conflict.empty() ? "" : ", ", k.name);
  }
  std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table, names, places);
  // An upsert, never INSERT OR REPLACE: replacing deletes the stored row,
  // and with foreign keys on that takes its children with it.
  if (!conflict.empty()) {
    sql += updates.empty() ? fmt::format(" ON CONFLICT ({}) DO NOTHING", conflict)
                           : fmt::format(" ON CONFLICT ({}) DO UPDATE SET {}", conflict, updates);
  }
  std::vector<std::string> texts;
  texts.reserve(values.size());
  std::vector<Param> params;
  params.reserve(values.size());
  for (const json::Value* v : values) params.push_back(bind_value(*v, texts));
  TRY(auto st, Statement::prepare(c, sql));
  CHECK(st.bind(std::span<const Param>(params)));
  CHECK(st.execute());
  return {};
}

}  // namespace

StoreStatus import_pack_tables(Database& db, std::span<const PackTableRows> tables,
                               const std::map<std::string, PackMediaEntry>& media) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    for (const PackTableRows& t : tables) {
      // The table name goes into the statements, so only the fixed pack
      // tables are ever named there.
      const auto known = std::find(kPackTables.begin(), kPackTables.end(), t.table);
      if (known == kPackTables.end()) continue;
      TRY(const std::vector<Column> columns, table_columns(c, *known));
      if (columns.empty()) continue;
      for (const json::Value& original : t.rows) {
        if (!original.is_object()) continue;
        json::Value row = original;
        TRY(const bool passes, row_passes(c, *known, row, media));
        if (!passes) continue;
        CHECK(upsert_row(c, *known, columns, row));
      }
    }
    for (const auto& [id, m] : media) {
      CHECK(execute(c, "UPDATE media SET kind = ?1, mime = ?2, bytes = ?3, sha256 = ?4 WHERE id = ?5",
                    {media_kind_text(m.kind), m.mime, static_cast<std::int64_t>(m.bytes), m.sha256, id}));
    }
    return {};
  });
}

}  // namespace corvalith::store
