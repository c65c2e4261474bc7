// The report of one import: what it skipped and where it met data already
// there. The lists keep the first entries; the counts go on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::store {

// The key under which an import recognises a viewer listed twice.
std::string import_identity_key(const std::optional<std::string>& user_id, std::string_view login);

inline constexpr std::size_t kImportReportListLimit = 100;

struct ImportReportEntry {
  std::string label;
  std::string detail;
  friend bool operator==(const ImportReportEntry&, const ImportReportEntry&) = default;
};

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
