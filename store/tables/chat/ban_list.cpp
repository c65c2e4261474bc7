/*
 * Saves and loads the whole ban list as one JSON settings value, with its JSON form declared
 * elsewhere.
 */
#include "store/tables/chat/ban_list.hpp"

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

StoreStatus save_ban_list(Database& db, const BanList& list) {
  return upsert_setting(db, kBanListKey, json::to_text(list));
}

StoreResult<BanList> load_ban_list(Database& db) {
  CORVALITH_TRY(auto text, db.with_reader_connection([](Connection& c) { return read_setting_text(c, kBanListKey); }));
  if (!text) return BanList{};
  auto list = json::from_text<BanList>(*text);
  // Names the document in the error, so damaged text isn't mistaken for an empty list.
  if (!list) return std::unexpected(StoreError::damaged("the ban list", json::to_text(list.error())));
  // *list is an lvalue; without the move the list would be copied.
  return std::move(*list);
}

}  // namespace corvalith::store
