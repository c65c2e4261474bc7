/*
 * Counts each skip and conflict before looking at the list limit, so the totals stay right once
 * the lists are full.
 */
#include "store/import/import_report.hpp"

namespace corvalith::store {

// The login is used as given; a caller that wants Ann and ann to match must lowercase it first.
std::string import_identity_key(const std::optional<std::string>& user_id, std::string_view login) {
  if (user_id) return "id:" + *user_id;
  return std::string(login);
}

void note_skipped_entry(ImportReport& report, std::string_view label, std::string reason) {
  ++report.skipped_count;
  if (report.skipped.size() < kImportReportListLimit) report.skipped.push_back({std::string(label), std::move(reason)});
}

// Each conflict raises exactly one of the two counters, so replaced and kept add up to the
// conflict count.
void note_conflict(ImportReport& report, std::string_view label, std::string detail, bool replace) {
  ++report.conflict_count;
  ++(replace ? report.replaced_count : report.kept_count);
  if (report.conflicts.size() < kImportReportListLimit) report.conflicts.push_back({std::string(label), std::move(detail)});
}

}  // namespace corvalith::store
