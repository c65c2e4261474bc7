// Merging a data pack's rows into the live tables in one transaction. Rows
// are upserted on their table's primary key, so a row already here takes
// the pack's values and keeps everything that hangs off it (identities,
// balances, escrow, goal contributions); rows the pack does not carry stay.
// Rows that would break the database's rules are left out one by one.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "store/db/database.hpp"
#include "store/pack/pack_reader.hpp"
#include "store/pack/settings_import.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

// A media file found in the pack, as the file itself describes it.
struct PackMediaEntry {
  MediaKind kind = MediaKind::Image;
  std::string mime;
  std::uint64_t bytes = 0;
  std::string sha256;
};

// Only tables of the pack-table list are touched; others are skipped. On
// any failure nothing of the pack remains.
[[nodiscard]] StoreStatus import_pack_tables(Database& db, std::span<const PackTableRows> tables,
                               const std::map<std::string, PackMediaEntry>& media);

// The pack importer's name for the same merge.
[[nodiscard]] inline StoreStatus merge_pack_rows(Database& db, std::span<const PackTableRows> tables,
                                   const std::map<std::string, PackMediaEntry>& media) {
  return import_pack_tables(db, tables, media);
}

}  // namespace corvalith::store
