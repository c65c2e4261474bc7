/*
 * Stores each design as a JSON document beside a few columns copied from it. Reads use the
 * document alone, while the columns serve lookup and ordering. Both writes first pass
 * check_design_storable, which needs no database. An update then reads the stored document,
 * compares it with the new one and writes the merged result, all in one write transaction.
 */
#include "store/tables/design/designs.hpp"

#include <limits>
#include <string>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/design/checks/design_check.hpp"
#include "core/design/checks/design_format.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// The document must be column 0, so the SELECTs using this ask for data alone.
StoreResult<core::Design> design_row(const Row& r) { return read_json_column<core::Design>(r, 0); }

std::string_view kind_text(const core::Design& d) { return json::enum_name(core::design_kind(d)); }

// "a theme", "an alert".
std::string with_article(std::string_view kind) {
  // Only alert gets the n; another kind that starts with a vowel has to be added here.
  return fmt::format("a{} {}", kind == "alert" ? "n" : "", kind);
}

// Stays at the 64-bit maximum, where adding 1 would overflow.
std::int64_t after(std::int64_t t) { return t == std::numeric_limits<std::int64_t>::max() ? t : t + 1; }

}  // namespace

StoreResult<core::Design> get_design(Database& db, std::string_view id) {
  CORVALITH_TRY(auto d, db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT data FROM designs WHERE id = ?1", {id}, design_row);
  }));
  // Read and parse failures have already returned, so an empty value here means there is no such
  // row.
  if (!d) return std::unexpected(StoreError::not_found("design"));
  return std::move(*d);
}

StoreResult<std::vector<core::Design>> list_designs(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // The order comes from the updated_at column, not from the document, so a write must keep the
    // two equal.
    return query_rows(c, "SELECT data FROM designs ORDER BY updated_at DESC, id", {}, design_row);
  });
}

StoreStatus check_design_storable(const core::Design& design) {
  if (design.built_in || design.branded) {
    return std::unexpected(StoreError::invalid("Built-in designs ship with the app and can't be saved as your own."));
  }
  // A newer format is told apart from an invalid design, so that the user is asked to update the
  // program and not to mend the design.
  const auto check = core::validate_design(design);
  if (const auto* newer = std::get_if<core::design_check::TooNew>(&check)) {
    return std::unexpected(StoreError::invalid(fmt::format(
        "This design was made by a newer Corvalith (design format {}). Update Corvalith, then try again.",
        newer->schema)));
  }
  if (const auto* bad = std::get_if<core::design_check::Invalid>(&check)) {
    return std::unexpected(StoreError::invalid(bad->message));
  }
  return {};
}

StoreResult<core::Design> insert_design(Database& db, const core::Design& design) {
  CORVALITH_CHECK_OR_RETURN(check_design_storable(design));
  const std::string data = json::to_text(design);
  // The name column gets the trimmed name while the document keeps its blanks: "  Spaced  " is
  // Spaced in the column only.
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) {
    return execute(c,
                   "INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   {design.id, kind_text(design), base::trim(design.name), data, design.created_at,
                    design.updated_at});
  }));
  return design;
}

StoreResult<core::Design> update_design(Database& db, const core::Design& design, bool fill_origin_source,
                                        std::optional<std::int64_t> expected_updated_at) {
  CORVALITH_CHECK_OR_RETURN(check_design_storable(design));
  return db.with_write_transaction([&](Connection& c) -> StoreResult<core::Design> {
    // Fetched as plain text and parsed below, so that an unreadable document is reported as a
    // damaged design and not as a column conversion failure.
    CORVALITH_TRY(auto text, query_optional(c, "SELECT data FROM designs WHERE id = ?1", {design.id}, col0_text));
    if (!text) return std::unexpected(StoreError::not_found("design"));
    auto stored = json::from_text<core::Design>(*text);
    if (!stored) return std::unexpected(StoreError::damaged("design", json::to_text(stored.error())));
    // Compared inside the write transaction, so no other save can come between this check and the
    // write.
    if (expected_updated_at && *expected_updated_at != stored->updated_at) {
      return std::unexpected(StoreError::changed("design"));
    }
    // The UPDATE below doesn't write the kind column, so a design of another kind would leave that
    // column untrue.
    if (core::design_kind(*stored) != core::design_kind(design)) {
      return std::unexpected(StoreError::invalid(fmt::format("This design is {} design; it can't become {} design.",
                                                             with_article(kind_text(*stored)),
                                                             with_article(kind_text(design)))));
    }
    core::Design next = design;
    // Where a design came from and when it was made never change.
    next.origin = stored->origin;
    // With no stored source, a given pack-7 is taken; a later pack-8 then changes nothing.
    if (fill_origin_source && !next.origin.source) next.origin.source = design.origin.source;
    next.created_at = stored->created_at;
    // Forward even when the clock went back, so editors see the change.
    next.updated_at = std::max(base::now_unix_ms(), after(stored->updated_at));
    next.name = std::string(base::trim(next.name));
    // Worked out from the design and not taken from the caller: one sent as format 2 that needs
    // only format 1 is stored as 1.
    next.schema = core::design_format_version(next);
    // Serialised after the last change, so that the name and time in the document match the
    // columns.
    const std::string data = json::to_text(next);
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE designs SET name = ?2, data = ?3, updated_at = ?4 WHERE id = ?1",
                  {next.id, next.name, data, next.updated_at}));
    return next;
  });
}

StoreStatus delete_design(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM designs WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("design"));
  return {};
}

}  // namespace corvalith::store
