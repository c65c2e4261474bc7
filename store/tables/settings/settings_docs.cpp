/*
 * Keeps two JSON documents in the settings table: the chosen alert design id and the stream health
 * history. The history is one document, so each change loads the whole list, alters it in memory
 * and writes it back inside a single write transaction. Loading comes first and its failure ends
 * the operation, which keeps a history that does not parse from being replaced by a fresh one.
 * Saving and listing share one sort order and one limit.
 */
#include "store/tables/settings/settings_docs.hpp"

#include <cmath>

#include <algorithm>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// The id breaks ties so that records with the same start keep a fixed order, which also settles
// which of them is cut at the limit.
void sort_history(std::vector<StreamHealthRecord>& list) {
  std::stable_sort(list.begin(), list.end(), [](const StreamHealthRecord& a, const StreamHealthRecord& b) {
    // Newest first; equal starts by id, larger first.
    if (a.started_at != b.started_at) return a.started_at > b.started_at;
    return a.id > b.id;
  });
}

}  // namespace

StoreResult<std::optional<std::string>> get_alert_design_id(Database& db) {
  CORVALITH_TRY(auto text, db.with_reader_connection([](Connection& c) { return read_setting_text(c, kAlertDesignKey); }));
  // Two states read as no design: no row at all, and a row holding the JSON null that
  // set_alert_design_id writes for an empty id.
  if (!text) return std::optional<std::string>{};
  auto id = json::from_text<std::optional<std::string>>(*text);
  if (!id) return std::unexpected(StoreError::damaged("the alert design choice", json::to_text(id.error())));
  return std::move(*id);
}

StoreStatus set_alert_design_id(Database& db, const std::optional<std::string>& id) {
  return upsert_setting(db, kAlertDesignKey, json::to_text(id));
}

StoreStatus delete_setting(Database& db, std::string_view key) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // Deleting a key that is not stored removes no rows and still succeeds.
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM settings WHERE key = ?1", {key}));
    return {};
  });
}

StoreResult<std::vector<StreamHealthRecord>> load_stream_health_history(Connection& c) {
  CORVALITH_TRY(auto text, read_setting_text(c, kStreamHealthHistoryKey));
  if (!text) return std::vector<StreamHealthRecord>{};
  auto list = json::from_text<std::vector<StreamHealthRecord>>(*text);
  if (!list) return std::unexpected(StoreError::damaged("the stream health history", json::to_text(list.error())));
  return std::move(*list);
}

StoreStatus store_stream_health_history(Connection& c, const std::vector<StreamHealthRecord>& records) {
  return upsert_setting_row(c, kStreamHealthHistoryKey, json::to_text(records), base::now_unix_ms());
}

StoreResult<std::vector<StreamHealthRecord>> list_stream_health_records(Database& db, std::size_t limit) {
  CORVALITH_TRY(auto list, db.with_reader_connection([](Connection& c) { return load_stream_health_history(c); }));
  sort_history(list);
  // Including the list's own size in the minimum stops resize from growing a short list with blank
  // records. With 3 stored and a limit of 10 the result is 3; with 5 stored and a limit of 2 it is
  // the newest 2.
  list.resize(std::min({list.size(), limit, kHealthRecordsKept}));
  return list;
}

namespace {

// A figure that is not a number would be written as null, which the history's
// reader refuses: one such value would make every stored record unreadable.
void drop_non_finite_figures(StreamHealthRecord& r) {
  for (double* v : {&r.avg_fps, &r.frame_ms}) {
    if (!std::isfinite(*v)) *v = 0;
  }
  if (!std::isfinite(r.cpu_pct)) r.cpu_pct = 0;
  for (auto& d : r.destinations) {
    // This figure is optional, so an unusable value becomes absent instead of 0, which would read
    // as a measured loss of nothing.
    if (d.lost_pct && !std::isfinite(*d.lost_pct)) d.lost_pct.reset();
  }
}

}  // namespace

StoreStatus save_stream_health_record(Database& db, StreamHealthRecord record) {
  drop_non_finite_figures(record);
  // Destinations are stored by platform, then target, so the saved order does not depend on the
  // order the caller collected them in.
  std::stable_sort(record.destinations.begin(), record.destinations.end(),
                   [](const DestinationHealthSnapshot& a, const DestinationHealthSnapshot& b) {
                     if (a.platform != b.platform) return a.platform < b.platform;
                     return a.target < b.target;
                   });
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_TRY(auto list, load_stream_health_history(c));
    // The id decides between replacing and adding. Replacing keeps the count unchanged, so
    // updating a record of a running stream does not push out an older one.
    auto same = std::find_if(list.begin(), list.end(), [&](const StreamHealthRecord& r) { return r.id == record.id; });
    if (same != list.end()) {
      *same = std::move(record);
    } else {
      list.push_back(std::move(record));
    }
    if (list.size() > 1) sort_history(list);
    // The cut must follow the sort, since it drops from the end. A new record older than five
    // stored ones is itself dropped here, and the save still reports success.
    if (list.size() > kHealthRecordsKept) list.resize(kHealthRecordsKept);
    return store_stream_health_history(c, list);
  });
}

StoreStatus close_live_stream_health_records(Database& db) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_TRY(auto list, load_stream_health_history(c));
    bool changed = false;
    for (auto& r : list) {
      if (!r.live) continue;
      r.live = false;
      r.unclean_end = true;
      // The issue may already be listed from the saved record, so it is added only when absent.
      if (std::find(r.issues.begin(), r.issues.end(), "unclean_end") == r.issues.end())
        r.issues.push_back("unclean_end");
      changed = true;
    }
    // With no live record the document is not rewritten, and its updated_at stays as it was.
    if (!changed) return {};
    return store_stream_health_history(c, list);
  });
}

}  // namespace corvalith::store
