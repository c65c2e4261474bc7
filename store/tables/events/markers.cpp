/*
 * Stores stream markers and reads them back, with each write in its own transaction. Inserting
 * cleans the label, stamps the current time and trims the table in the same transaction. The
 * offset into the stream isn't stored: the row keeps the marker's time and the stream's start, and
 * the offset is worked out from them on insert and again on each read.
 */
#include "store/tables/events/markers.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// No start means no offset. A start later than the marker gives 0 and not a negative offset: at
// 1000 with a start of 1500 the difference is -500, so the result is 0.
std::optional<std::int64_t> offset_of(std::int64_t at, std::optional<std::int64_t> started) {
  if (!started) return std::nullopt;
  const std::int64_t d = at - *started;  // both are wall-clock milliseconds; no overflow in practice
  return d > 0 ? d : 0;
}

// The indexes follow the column order of the SELECT in list_markers_since, so the two must change
// together.
StoreResult<core::Marker> marker_row(const Row& r) {
  CORVALITH_TRY(auto at, r.i64(1));
  CORVALITH_TRY(auto started, r.opt_i64(2));
  CORVALITH_TRY(auto kind_text, r.text(3));
  CORVALITH_TRY(auto platform_name, r.opt_text(5));
  CORVALITH_TRY(auto id, r.i64(0));
  CORVALITH_TRY(auto label, r.text(4));
  CORVALITH_TRY(auto clip, r.i64(6));
  core::Marker m;
  m.id = id;
  m.at = at;
  m.offset_ms = offset_of(at, started);
  // An unknown kind reads as Manual and an unknown platform as none, so one odd row doesn't fail
  // the whole list.
  m.kind = core::parse_moment_kind(kind_text).value_or(core::MomentKind::Manual);
  m.label = std::move(label);
  if (platform_name) m.platform = json::enum_from_name<core::Platform>(*platform_name);
  m.clip = clip != 0;
  return m;
}

}  // namespace

// The cut comes before the trim, so leading blanks use up part of the 200 characters. Control
// characters become spaces first, which lets the trim remove them at the ends: a tab and a line
// break alone give an empty label.
std::string clean_marker_label(std::string_view label) {
  std::string cut;
  for (char32_t ch : base::Utf8Chars(base::take_chars(label, kMarkerLabelChars))) {
    base::append_utf8(cut, base::is_control(ch) ? U' ' : ch);
  }
  return std::string(base::trim(cut));
}

StoreResult<core::Marker> insert_marker(Database& db, core::MomentKind kind, std::string_view label,
                                        std::optional<core::Platform> platform,
                                        std::optional<std::int64_t> stream_started_at, bool clip) {
  // Taken once, so the stored row and the returned marker carry the same time.
  const std::int64_t now = base::now_unix_ms();
  std::string cleaned = clean_marker_label(label);
  std::optional<std::string_view> platform_name;
  if (platform) platform_name = core::platform_name(*platform);
  CORVALITH_TRY(auto id, db.with_write_transaction([&](Connection& c) -> StoreResult<std::int64_t> {
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO markers(at, stream_started_at, kind, label, platform, clip) VALUES (?1, ?2, ?3, "
                  "?4, ?5, ?6)",
                  {now, stream_started_at, json::enum_name(kind), cleaned, platform_name, clip}));
    // SQLite keeps the last row id per connection, so it is read here, on the connection that did
    // the insert.
    const std::int64_t inserted = c.last_insert_rowid();
    // Trims by id and not by count: with 20101 as the newest id, ids up to 101 go and 102 to 20101
    // stay. Gaps left by deleted markers therefore mean fewer than 20,000 rows. The number repeats
    // kMarkersKept and must change with it.
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM markers WHERE id <= (SELECT MAX(id) - 20000 FROM markers)"));
    return inserted;
  }));
  return core::Marker{id, now, offset_of(now, stream_started_at), kind, std::move(cleaned), platform, clip};
}

// An unknown id is no error here, since the count of changed rows is dropped; delete_marker does
// report it.
StoreStatus mark_marker_clipped(Database& db, std::int64_t id) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE markers SET clip = 1 WHERE id = ?1", {id}));
    return {};
  });
}

StoreStatus delete_marker(Database& db, std::int64_t id) {
  CORVALITH_TRY(auto n,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM markers WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("marker"));
  return {};
}

// Runs oldest first with the id settling equal times, so when the limit cuts the list it is the
// newest markers that are left out.
StoreResult<std::vector<core::Marker>> list_markers_since(Database& db, std::int64_t since, std::uint32_t limit) {
  return db.with_reader_connection([&](Connection& c) {
    return query_rows(c,
                      "SELECT id, at, stream_started_at, kind, label, platform, clip FROM markers\n"
                      "             WHERE at >= ?1 ORDER BY at, id LIMIT ?2",
                      {since, limit}, marker_row);
  });
}

}  // namespace corvalith::store
