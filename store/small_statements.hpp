// One-statement store operations that other store code and the importers run
// on a connection they already hold, and the import report's bookkeeping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/db/sqlite.hpp"

namespace corvalith::store {

// Saves the alert queue document in its single row; the rows changed.
StoreResult<std::uint64_t> upsert_alert_queue_row(Connection& c, std::string_view state_json);

// The first answer of "PRAGMA quick_check" ("ok" when the file is sound).
StoreResult<std::string> quick_check(Connection& c);

// The viewer's balance; a viewer without a balance row fails with the
// no-rows error, which is not the same as 0 points.
StoreResult<std::int64_t> loyalty_points_of(Connection& c, std::int64_t viewer_id);

// The key under which an import recognises a viewer listed twice.
std::string import_identity_key(const std::optional<std::string>& user_id, std::string_view login);

inline constexpr std::size_t kImportReportListLimit = 100;

struct ImportReportEntry {
  std::string label;
  std::string detail;
  friend bool operator==(const ImportReportEntry&, const ImportReportEntry&) = default;
};

// What an import skipped and where it met data already there. The lists keep
// the first entries; the counts go on.
struct ImportReport {
  std::vector<ImportReportEntry> skipped;
  std::vector<ImportReportEntry> conflicts;
  std::uint64_t skipped_count = 0;
  std::uint64_t conflict_count = 0;
  std::uint64_t replaced_count = 0;
  std::uint64_t kept_count = 0;
};

void note_skipped_entry(ImportReport& report, std::string_view label, std::string reason);
void note_conflict(ImportReport& report, std::string_view label, std::string detail, bool replace);

}  // namespace corvalith::store
