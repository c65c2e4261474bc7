/*
 * Runs single statements for the alert queue, SQLite's quick check and loyalty balances on the
 * caller's connection, and keeps the tallies of an import report. Database failures go back in the
 * result, while the report functions only change the report they are given.
 */
#include "store/small_statements.hpp"

namespace corvalith::store {

StoreResult<std::uint64_t> upsert_alert_queue_row(Connection& c, std::string_view state_json) {
  return execute(c,
                 "INSERT INTO alert_queue(id, state) VALUES (1, ?1) ON CONFLICT(id) DO UPDATE SET state = excluded.state",
                 {state_json});
}

StoreResult<std::string> quick_check(Connection& c) { return query_one(c, "PRAGMA quick_check", {}, col0_text); }

StoreResult<std::int64_t> loyalty_points_of(Connection& c, std::int64_t viewer_id) {
  return query_one(c, "SELECT points FROM loyalty_balances WHERE viewer_id = ?1", {viewer_id}, col0_i64);
}

std::string import_identity_key(const std::optional<std::string>& user_id, std::string_view login) {
  // The prefix keeps ids apart from logins: user id 42 becomes "id:42", while the login 42 stays
  // "42".
  if (user_id) return "id:" + *user_id;
  return std::string(login);
}

void note_skipped_entry(ImportReport& report, std::string_view label, std::string reason) {
  ++report.skipped_count;
  if (report.skipped.size() < kImportReportListLimit) report.skipped.push_back({std::string(label), std::move(reason)});
}

void note_conflict(ImportReport& report, std::string_view label, std::string detail, bool replace) {
  ++report.conflict_count;
  // One conflict raises exactly one of these two, so together they match conflict_count.
  ++(replace ? report.replaced_count : report.kept_count);
  if (report.conflicts.size() < kImportReportListLimit) report.conflicts.push_back({std::string(label), std::move(detail)});
}

}  // namespace corvalith::store
