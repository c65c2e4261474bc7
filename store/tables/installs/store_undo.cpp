/*
 * Writes, prunes and reads the undo entries of Store actions. The install and uninstall functions
 * first fill in a missing time, then change `store_installs` and call `save_store_undo` inside one
 * write transaction. Order rests on SQLite's rowid throughout: it decides which entries are pruned
 * and which one counts as the newest, whatever their `created_at` says. The snapshot is kept as
 * JSON text in one column and is parsed by `get_store_undo` alone, so summaries can be read
 * without it.
 */
#include "store/tables/installs/store_undo.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"

namespace corvalith::store {

CORVALITH_JSON_RECORD_FORM(StoreUndoSummary, "StoreUndoSummary", json::field("token", &StoreUndoSummary::token),
                           json::field("action", &StoreUndoSummary::action),
                           json::field("item_id", &StoreUndoSummary::item_id),
                           json::field("item_title", &StoreUndoSummary::item_title),
                           json::field("created_at", &StoreUndoSummary::created_at))

namespace {

// Called before the transaction starts, so the row written and the summary returned to the caller
// carry the same time. A time other than 0 is kept.
StoreUndoEntry stamped(const StoreUndoEntry& entry) {
  StoreUndoEntry e = entry;
  if (e.created_at == 0) e.created_at = base::now_unix_ms();
  return e;
}

StoreUndoSummary summary_of(const StoreUndoEntry& e) {
  return {e.token, e.action, e.item_id, e.item_title, e.created_at};
}

// The indexes follow the column order of the SELECT in `get_latest_store_undo_summary`; the two
// must change together.
StoreResult<StoreUndoSummary> summary_row(const Row& r) {
  StoreUndoSummary s;
  CORVALITH_TRY(s.token, r.text(0));
  CORVALITH_TRY(s.action, r.text(1));
  CORVALITH_TRY(s.item_id, r.text(2));
  CORVALITH_TRY(s.item_title, r.text(3));
  CORVALITH_TRY(s.created_at, r.i64(4));
  return s;
}

// Keeps the snapshot as raw text, so that `get_store_undo` can report bad JSON as a corrupt
// snapshot, apart from a failure to read the column.
struct UndoRow {
  StoreUndoSummary summary;
  std::string snapshot_json;
};

// Here `snapshot_json` takes index 4 and moves `created_at` to 5, so this reader does not fit the
// summary's SELECT. Both queries in `get_store_undo` list their columns in this order.
StoreResult<UndoRow> undo_row(const Row& r) {
  UndoRow u;
  CORVALITH_TRY(u.summary.token, r.text(0));
  CORVALITH_TRY(u.summary.action, r.text(1));
  CORVALITH_TRY(u.summary.item_id, r.text(2));
  CORVALITH_TRY(u.summary.item_title, r.text(3));
  CORVALITH_TRY(u.snapshot_json, r.text(4));
  CORVALITH_TRY(u.summary.created_at, r.i64(5));
  return u;
}

}  // namespace

// DO UPDATE changes the row in place and leaves its rowid alone, which is what holds a repeated
// token at its old position. INSERT OR REPLACE would delete the row and add a new one, making it
// the newest.
StoreStatus save_store_undo(Connection& c, const StoreUndoEntry& e) {
  const std::string snapshot = json::to_text(e.snapshot);
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "INSERT INTO store_undo(token, action, item_id, item_title, snapshot_json, created_at) VALUES "
                "(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(token) DO UPDATE SET action = excluded.action, item_id = "
                "excluded.item_id, item_title = excluded.item_title, snapshot_json = excluded.snapshot_json, "
                "created_at = excluded.created_at",
                {e.token, e.action, e.item_id, e.item_title, snapshot, e.created_at}));
  // Runs after the insert so that the new entry counts among those kept: with 20 stored, the next
  // token makes 21 and the lowest rowid goes. Replacing an existing token adds no row, so nothing
  // is pruned.
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "DELETE FROM store_undo WHERE token NOT IN (SELECT token FROM store_undo ORDER BY rowid DESC "
                "LIMIT ?1)",
                {kStoreUndoKeep}));
  return {};
}

StoreResult<RecordedInstall> record_store_install(Database& db, const StoreInstallRecord& record,
                                                  const StoreUndoEntry& entry) {
  const StoreInstallRecord stamped_record = stamp_store_install(record, base::now_unix_ms());
  const StoreUndoEntry e = stamped(entry);
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(write_store_install(c, stamped_record));
    return save_store_undo(c, e);
  }));
  // Read back because the stored row keeps its first `installed_at`, which may differ from the one
  // in `stamped_record`. This happens after the transaction, so the row may be gone again by then;
  // the stamped record is returned in that case.
  CORVALITH_TRY(auto stored, get_store_install(db, stamped_record.item_id));
  return RecordedInstall{stored ? std::move(*stored) : stamped_record, summary_of(e)};
}

StoreResult<StoreUndoSummary> record_store_uninstall(Database& db, std::string_view item_id,
                                                     const StoreUndoEntry& entry) {
  const StoreUndoEntry e = stamped(entry);
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // The argument alone picks the row; the entry's own `item_id` is stored as it came and not
    // compared. A count of 0 ends the transaction with an error before any undo entry is written.
    CORVALITH_TRY(auto n, execute(c, "DELETE FROM store_installs WHERE item_id = ?1", {item_id}));
    if (n == 0) return std::unexpected(StoreError::not_found("installed store item"));
    return save_store_undo(c, e);
  }));
  return summary_of(e);
}

// An empty table gives an empty optional, not an error, unlike `get_store_undo`. As the snapshot
// is not selected, a damaged one does not stop this read.
StoreResult<std::optional<StoreUndoSummary>> get_latest_store_undo_summary(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_optional(c,
                          "SELECT token, action, item_id, item_title, created_at FROM store_undo ORDER BY rowid DESC "
                          "LIMIT 1",
                          {}, summary_row);
  });
}

StoreResult<StoreUndoEntry> get_store_undo(Database& db, std::optional<std::string_view> token) {
  // On the writer, so a Store action still being written is waited for.
  return db.with_write_transaction([&](Connection& c) -> StoreResult<StoreUndoEntry> {
    CORVALITH_TRY(auto row, token ? query_optional(c,
                                         "SELECT token, action, item_id, item_title, snapshot_json, created_at FROM "
                                         "store_undo WHERE token = ?1",
                                         {*token}, undo_row)
                        : query_optional(c,
                                         "SELECT token, action, item_id, item_title, snapshot_json, created_at FROM "
                                         "store_undo ORDER BY rowid DESC LIMIT 1",
                                         {}, undo_row));
    if (!row) return std::unexpected(StoreError::not_found("undo action"));
    // A snapshot that does not parse becomes an Invalid error and its row stays in the table.
    auto snapshot = json::from_text<StoreUndoSnapshot>(row->snapshot_json);
    if (!snapshot) {
      return std::unexpected(StoreError::invalid("corrupt undo snapshot: " + json::to_text(snapshot.error())));
    }
    const StoreUndoSummary& s = row->summary;
    return StoreUndoEntry{s.token, s.action, s.item_id, s.item_title, std::move(*snapshot), s.created_at};
  });
}

// The number of deleted rows is dropped, so deleting the same token twice succeeds both times.
StoreStatus delete_store_undo(Database& db, std::string_view token) {
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction(
      [&](Connection& c) { return execute(c, "DELETE FROM store_undo WHERE token = ?1", {token}); }));
  return {};
}

}  // namespace corvalith::store
