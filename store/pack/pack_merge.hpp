// Merging a data pack's rows into the live tables in one transaction. Rows
// are upserted on their table's primary key, so a row already here takes
// the pack's values and keeps everything that hangs off it (identities,
// balances, escrow, goal contributions); rows the pack does not carry stay.
// Rows that fail the checks of their record, or would break the database's
// rules, are left out one by one and listed.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "store/db/database.hpp"
#include "store/pack/pack_reader.hpp"
#include "store/pack/pack_row_checks.hpp"
#include "store/pack/settings_import.hpp"

namespace corvalith::store {

// Only tables of the pack-table list are touched; others are skipped. On
// any failure nothing of the pack remains. The rows left out, in order.
[[nodiscard]] StoreResult<std::vector<SkippedPackRow>> import_pack_tables(Database& db, std::span<const PackTableRows> tables,
                                                            const std::map<std::string, PackMediaEntry>& media);

// The pack importer's name for the same merge.
[[nodiscard]] inline StoreResult<std::vector<SkippedPackRow>> merge_pack_rows(Database& db, std::span<const PackTableRows> tables,
                                                                const std::map<std::string, PackMediaEntry>& media) {
  return import_pack_tables(db, tables, media);
}

}  // namespace corvalith::store
