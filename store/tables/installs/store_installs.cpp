/*
 * Keeps one row per installed store item and reads, writes and deletes these rows. Saving runs
 * through stamp_store_install for the times, then write_store_install for the row, and then a
 * fresh read that returns what the table really holds. Lists of ids and displaced defaults are
 * kept as JSON text in their columns. The column list, the row reader and the insert statement
 * have to agree, as columns are matched by position.
 */
#include "store/tables/installs/store_installs.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

// The displaced_defaults column stores its entries in this form, so a renamed key would no longer
// match rows already written.
CORVALITH_JSON_RECORD_FORM(DisplacedDefault, "DisplacedDefault",
                           json::field("rule_id", &DisplacedDefault::rule_id),
                           json::field("variation", &DisplacedDefault::variation));

// The table doesn't store the record in this form: rows go column by column, and just the lists
// inside them are JSON. Note that the key here is displaced while the column is
// displaced_defaults.
CORVALITH_JSON_RECORD_FORM(StoreInstallRecord, "StoreInstallRecord",
                           json::field("item_id", &StoreInstallRecord::item_id),
                           json::field("kind", &StoreInstallRecord::kind),
                           json::field("format", &StoreInstallRecord::format),
                           json::field("title", &StoreInstallRecord::title),
                           json::field("version", &StoreInstallRecord::version),
                           json::field("creator_id", &StoreInstallRecord::creator_id),
                           json::field("creator_name", &StoreInstallRecord::creator_name),
                           json::field("package_sha256", &StoreInstallRecord::package_sha256),
                           json::field("design_ids", &StoreInstallRecord::design_ids),
                           json::field("rule_ids", &StoreInstallRecord::rule_ids),
                           json::field("plugin_id", &StoreInstallRecord::plugin_id, json::kDefault),
                           json::field("installed_at", &StoreInstallRecord::installed_at),
                           json::field("updated_at", &StoreInstallRecord::updated_at),
                           json::field("displaced", &StoreInstallRecord::displaced, json::kDefault));

namespace {

// The position in this list is the index that install_row reads, from item_id at 0 to
// displaced_defaults at 13. A column added in the middle shifts all the indexes after it.
constexpr std::string_view kInstallColumns =
    "item_id, kind, format, title, version, creator_id, creator_name, package_sha256, design_ids, rule_ids, plugin_id, "
    "installed_at, updated_at, displaced_defaults";

// Stops at the first column that can't be read and returns its error, so a half-filled record
// never gets out. Columns 8, 9 and 13 hold the JSON text that write_store_install produces.
StoreResult<StoreInstallRecord> install_row(const Row& r) {
  StoreInstallRecord s;
  CORVALITH_TRY(s.item_id, r.text(0));
  CORVALITH_TRY(s.kind, r.text(1));
  CORVALITH_TRY(s.format, r.text(2));
  CORVALITH_TRY(s.title, r.text(3));
  CORVALITH_TRY(s.version, r.text(4));
  CORVALITH_TRY(s.creator_id, r.text(5));
  CORVALITH_TRY(s.creator_name, r.text(6));
  CORVALITH_TRY(s.package_sha256, r.text(7));
  CORVALITH_TRY(s.design_ids, read_json_string_list_column(r, 8));
  CORVALITH_TRY(s.rule_ids, read_json_string_list_column(r, 9));
  CORVALITH_TRY(s.plugin_id, r.opt_text(10));
  CORVALITH_TRY(s.installed_at, r.i64(11));
  CORVALITH_TRY(s.updated_at, r.i64(12));
  CORVALITH_TRY(s.displaced, read_json_column<std::vector<DisplacedDefault>>(r, 13));
  return s;
}

// The tail is pasted into the statement as it is, so it must be fixed SQL; values belong in
// parameters such as ?1.
std::string select_installs(std::string_view tail) {
  return "SELECT " + std::string(kInstallColumns) + " FROM store_installs " + std::string(tail);
}

}  // namespace

// An installed_at of 0 counts as not set yet and takes the current time, while any other value is
// kept. The update time never moves back: with 500 in the record and a clock at 400 it stays 500,
// and with a clock at 900 it becomes 900.
StoreInstallRecord stamp_store_install(StoreInstallRecord record, std::int64_t now) {
  if (record.installed_at == 0) record.installed_at = now;
  record.updated_at = std::max(record.updated_at, now);
  return record;
}

StoreResult<std::vector<StoreInstallRecord>> list_store_installs(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // Most recently updated first, with the item id settling equal times so that the order is
    // stable between calls.
    return query_rows(c, select_installs("ORDER BY updated_at DESC, item_id ASC"), {}, install_row);
  });
}

// An item that isn't installed is a success with an empty value; an error means that the read
// itself failed.
StoreResult<std::optional<StoreInstallRecord>> get_store_install(Database& db, std::string_view item_id) {
  return db.with_reader_connection(
      [&](Connection& c) { return query_optional(c, select_installs("WHERE item_id = ?1"), {item_id}, install_row); });
}

// Takes a connection and opens no transaction, so a caller can put this write in one transaction
// with others. It stores the times as given, so the record should have gone through
// stamp_store_install before.
StoreStatus write_store_install(Connection& c, const StoreInstallRecord& r) {
  const std::string design_ids = json::to_text(r.design_ids);
  const std::string rule_ids = json::to_text(r.rule_ids);
  const std::string displaced = json::to_text(r.displaced);
  // On a conflict all columns but the key and installed_at are replaced. The first install time
  // therefore survives an update: a row installed at 100 keeps 100 even if the new record says
  // 900.
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "INSERT INTO store_installs(item_id, kind, format, title, version, creator_id, creator_name, "
                "package_sha256, design_ids, rule_ids, plugin_id, installed_at, updated_at, displaced_defaults) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) ON CONFLICT(item_id) DO "
                "UPDATE SET kind = excluded.kind, format = excluded.format, title = excluded.title, version = "
                "excluded.version, creator_id = excluded.creator_id, creator_name = excluded.creator_name, "
                "package_sha256 = excluded.package_sha256, design_ids = excluded.design_ids, rule_ids = "
                "excluded.rule_ids, plugin_id = excluded.plugin_id, displaced_defaults = "
                "excluded.displaced_defaults, updated_at = excluded.updated_at",
                {r.item_id, r.kind, r.format, r.title, r.version, r.creator_id, r.creator_name, r.package_sha256,
                 design_ids, rule_ids, r.plugin_id, r.installed_at, r.updated_at, displaced}));
  return {};
}

StoreResult<StoreInstallRecord> upsert_store_install(Database& db, const StoreInstallRecord& record) {
  const StoreInstallRecord stamped = stamp_store_install(record, base::now_unix_ms());
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) { return write_store_install(c, stamped); }));
  // Read back because the row may hold an older installed_at than the stamped record, as the
  // update leaves that column alone.
  CORVALITH_TRY(auto stored, get_store_install(db, stamped.item_id));
  // The read runs after the write transaction has ended, so the row could be gone again by then;
  // the stamped record is returned in that case.
  return stored ? std::move(*stored) : stamped;
}

StoreStatus delete_store_install(Database& db, std::string_view item_id) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c, "DELETE FROM store_installs WHERE item_id = ?1", {item_id});
  }));
  // No deleted row means that the item wasn't installed, and the caller is told so instead of
  // getting a silent success.
  if (n == 0) return std::unexpected(StoreError::not_found("installed store item"));
  return {};
}

}  // namespace corvalith::store
