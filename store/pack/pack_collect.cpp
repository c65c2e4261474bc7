/*
 * Gathers what a pack carries over a single reader connection: table rows first, then media ids,
 * then the tips report. The first step that fails ends the collection with its error, so a caller
 * gets either everything or nothing.
 */
#include "store/pack/pack_collect.hpp"

#include "base/try.hpp"
#include "store/pack/pack_tables.hpp"
#include "store/pack/tips_csv.hpp"

namespace corvalith::store {

StoreResult<CollectedPack> collect_pack_data(Database& db, PackMediaOrder order) {
  return db.with_reader_connection([&](Connection& c) -> StoreResult<CollectedPack> {
    CollectedPack out;
    for (std::string_view table : kPackTables) {
      CORVALITH_TRY(auto rows, select_table_rows(c, table));
      if (table == "settings") {
        // Only a text key equal to history_upload drops the row; one without a text key stays.
        std::erase_if(rows, [](const json::Value& r) {
          auto key = r.find("key");
          return key != r.end() && key->is_string() && *key == "history_upload";
        });
      }
      out.tables.push_back({std::string(table), std::move(rows)});
    }
    CORVALITH_TRY(out.media_ids,
        query_rows(c, order == PackMediaOrder::ById ? "SELECT id FROM media ORDER BY id" : "SELECT id FROM media", {},
                   col0_text));
    CORVALITH_TRY(out.tips_csv, build_tips_csv(c));
    return out;
  });
}

}  // namespace corvalith::store
