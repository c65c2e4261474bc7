// What a pack carries, read from the database: every pack table's rows (the
// settings without "history_upload"), the media ids and the tips report, all
// on one reader connection held for the whole read, without a transaction.
#pragma once

#include <string>
#include <vector>

#include "store/db/database.hpp"
#include "store/pack/pack_reader.hpp"

namespace corvalith::store {

// The export takes the media in the order the table gives them; the digest
// sorts them by id, so that it does not depend on the order of insertion.
enum class PackMediaOrder : std::uint8_t { AsStored, ById };

struct CollectedPack {
  std::vector<PackTableRows> tables;  // every pack table, in pack-table order
  std::vector<std::string> media_ids;
  std::string tips_csv;
};

[[nodiscard]] StoreResult<CollectedPack> collect_pack_data(Database& db, PackMediaOrder order);

}  // namespace corvalith::store
