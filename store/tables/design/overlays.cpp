/*
 * Stores overlays as one row each, with the widget list and the design link as JSON text. Inserts
 * and updates pass through one check that also produces those texts, so an invalid overlay is
 * refused before a write transaction opens. Reads share one column list and one row reader, which
 * must agree on order. The token is set only on insert or by regenerating it; an ordinary update
 * leaves it alone and returns the row as read back from the database.
 */
#include "store/tables/design/overlays.hpp"

#include <limits>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/ids.hpp"
#include "store/tables/json_columns.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// overlay_row reads these by position, from id at 0 to design at 7, so a change here needs the
// same change there. It is a macro so that the compiler can join it with the literals around it
// into one SQL text.
#define OVERLAY_COLUMNS "id, name, token, width, height, widgets, updated_at, design"

// SQLite integers have 64 bits. Without the range test a stored 2,147,483,648 would wrap to
// -2,147,483,648 in the cast; here it is an error that names the column.
StoreResult<std::int32_t> i32_column(const Row& r, int idx) {
  CORVALITH_TRY(auto v, r.i64(idx));
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(r.conversion_error(idx, "out of range integral type conversion attempted"));
  }
  return static_cast<std::int32_t>(v);
}

// Any column that cannot be read fails the whole overlay, so callers never get a half-filled one.
// A NULL design leaves the link unset. The overlay check is not run again on reading.
StoreResult<core::Overlay> overlay_row(const Row& r) {
  core::Overlay o;
  CORVALITH_TRY(o.id, r.text(0));
  CORVALITH_TRY(o.name, r.text(1));
  CORVALITH_TRY(o.token, r.text(2));
  CORVALITH_TRY(o.width, i32_column(r, 3));
  CORVALITH_TRY(o.height, i32_column(r, 4));
  CORVALITH_TRY(o.widgets, read_json_column<std::vector<core::Widget>>(r, 5));
  CORVALITH_TRY(o.updated_at, r.i64(6));
  CORVALITH_TRY(auto design, r.opt_text(7));
  if (design) {
    CORVALITH_TRY(auto ref, design_ref_column(std::move(*design), 7));
    o.design = std::move(ref);
  }
  return o;
}

// Screens a token before the lookup. It has to accept whatever random_hex_id produces, or overlays
// could no longer be found by their own token.
bool is_token_text(std::string_view t) {
  if (t.size() != 32) return false;
  for (char c : t) {
    if (!base::is_hex_digit(c)) return false;
  }
  return true;
}

// The overlay check, then the columns as text: the widget list and the
// design link (none stays NULL).
struct OverlayTexts {
  std::string widgets;
  std::optional<std::string> design;
};

// Gives back the first problem as an invalid error with its message, and builds the JSON only for
// an overlay that passed.
StoreResult<OverlayTexts> checked_texts(const core::Overlay& o) {
  if (auto problem = core::validate_overlay(o)) {
    return std::unexpected(StoreError::invalid(core::core_validation_error_fmt(*problem)));
  }
  OverlayTexts t{json::to_text(o.widgets), std::nullopt};
  if (o.design) t.design = json::to_text(*o.design);
  return t;
}

}  // namespace

// Writes the record as it stands, without trimming the name or making an id or token, so callers
// have to set these first.
StoreStatus insert_overlay_row(Database& db, const core::Overlay& overlay) {
  CORVALITH_TRY(auto texts, checked_texts(overlay));
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO overlays(id, name, token, width, height, widgets, created_at, updated_at, design) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8)",
                  {overlay.id, overlay.name, overlay.token, overlay.width, overlay.height, texts.widgets,
                   overlay.updated_at, texts.design}));
    return {};
  });
}

StoreResult<core::Overlay> create_overlay(Database& db, std::string_view name, core::OverlayPreset preset) {
  core::Overlay o;
  o.id = new_ulid();
  // Trimmed before the insert, so the check sees the same name that will be stored.
  o.name = std::string(base::trim(name));
  o.token = random_hex_id();
  o.width = core::kPresetCanvasWidth;
  o.height = core::kPresetCanvasHeight;
  o.widgets = core::overlay_preset_widgets(preset);
  o.updated_at = base::now_unix_ms();
  CORVALITH_CHECK_OR_RETURN(insert_overlay_row(db, o));
  return o;
}

// Works on a copy and replaces the id, the token and the time, so a record taken from an existing
// overlay gives a separate one with its own token.
StoreResult<core::Overlay> insert_overlay(Database& db, const core::Overlay& overlay) {
  core::Overlay o = overlay;
  o.id = new_ulid();
  o.token = random_hex_id();
  o.name = std::string(base::trim(o.name));
  o.updated_at = base::now_unix_ms();
  CORVALITH_CHECK_OR_RETURN(insert_overlay_row(db, o));
  return o;
}

// Looks the id up first and then takes the update or the insert path. Unlike insert_overlay, it
// keeps the given id when inserting.
StoreResult<core::Overlay> upsert_overlay(Database& db, const core::Overlay& overlay) {
  auto stored = get_overlay(db, overlay.id);
  if (stored) {
    core::Overlay o = overlay;
    // The update does not write the token. Setting it here means that the check sees the record
    // with the stored token instead of whatever the caller passed.
    o.token = stored->token;
    return update_overlay(db, o);
  }
  // Only a missing row may lead to an insert. Any other failure, such as a stored row that cannot
  // be read, says nothing about the id being free and is passed on.
  if (!stored.error().is<StoreError::NotFound>()) return std::unexpected(std::move(stored.error()));
  core::Overlay o = overlay;
  o.token = random_hex_id();
  o.name = std::string(base::trim(o.name));
  o.updated_at = base::now_unix_ms();
  CORVALITH_CHECK_OR_RETURN(insert_overlay_row(db, o));
  return o;
}

// Checks first, then writes in one statement and reads the row back, so the result carries the
// trimmed name, the new time and the stored token even when the caller's record holds another.
StoreResult<core::Overlay> update_overlay(Database& db, const core::Overlay& overlay) {
  CORVALITH_TRY(auto texts, checked_texts(overlay));
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c,
                   "UPDATE overlays SET name = ?2, width = ?3, height = ?4, widgets = ?5, updated_at = ?6, design = ?7 "
                   "WHERE id = ?1",
                   {overlay.id, base::trim(overlay.name), overlay.width, overlay.height, texts.widgets,
                    base::now_unix_ms(), texts.design});
  }));
  // SQLite counts each row the WHERE clause matches, even when no value changes, so 0 means that
  // the id does not exist.
  if (n == 0) return std::unexpected(StoreError::not_found("overlay"));
  return get_overlay(db, overlay.id);
}

// A missing overlay is an error here, whereas find_overlay_by_token returns none for it.
// upsert_overlay relies on this exact error to choose its path.
StoreResult<core::Overlay> get_overlay(Database& db, std::string_view id) {
  CORVALITH_TRY(auto o, db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT " OVERLAY_COLUMNS " FROM overlays WHERE id = ?1", {id}, overlay_row);
  }));
  if (!o) return std::unexpected(StoreError::not_found("overlay"));
  return std::move(*o);
}

StoreResult<std::optional<core::Overlay>> find_overlay_by_token(Database& db, std::string_view token) {
  if (!is_token_text(token)) return std::optional<core::Overlay>{};
  return db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT " OVERLAY_COLUMNS " FROM overlays WHERE token = ?1", {token}, overlay_row);
  });
}

// Sorted by creation time, which updates leave alone, so saving an overlay does not move it in the
// list.
StoreResult<std::vector<core::Overlay>> list_overlays(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_rows(c, "SELECT " OVERLAY_COLUMNS " FROM overlays ORDER BY created_at", {}, overlay_row);
  });
}

// json_each turns the widget list into one row per widget, and EXISTS only asks whether one of
// them has the kind. An overlay with two such widgets is therefore listed once, where a plain join
// would list it twice.
StoreResult<std::vector<core::Overlay>> list_overlays_with_widget_kind(Database& db, std::string_view kind) {
  return db.with_reader_connection([&](Connection& c) {
    return query_rows(c,
                      "SELECT " OVERLAY_COLUMNS " FROM overlays WHERE EXISTS (SELECT 1 FROM json_each(overlays.widgets) "
                      "w WHERE json_extract(w.value, '$.kind') = ?1) ORDER BY created_at",
                      {kind}, overlay_row);
  });
}

// Changes only the token and updated_at, directly by id, so the overlay check is not run. An
// unknown id changes no row and ends as not found.
StoreResult<core::Overlay> regenerate_overlay_token(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c, "UPDATE overlays SET token = ?2, updated_at = ?3 WHERE id = ?1",
                   {id, random_hex_id(), base::now_unix_ms()});
  }));
  if (n == 0) return std::unexpected(StoreError::not_found("overlay"));
  return get_overlay(db, id);
}

// Deleting the same id a second time matches no row and gives not found, so callers can tell it
// from a real deletion.
StoreStatus delete_overlay_row(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM overlays WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("overlay"));
  return {};
}

}  // namespace corvalith::store
