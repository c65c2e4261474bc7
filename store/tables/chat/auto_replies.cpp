/*
 * Stores each rule as a JSON document beside its id and position. Listing follows position; saving
 * an existing rule leaves its position alone, and only a reorder renumbers.
 */
#include "store/tables/chat/auto_replies.hpp"

#include <algorithm>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

StoreResult<std::vector<core::AutoReply>> list_auto_reply_rules(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // rowid settles equal positions. One rule that can't be decoded fails the whole list.
    return query_rows(c, "SELECT rule FROM autoreplies ORDER BY position, rowid", {},
                      [](const Row& r) { return read_json_column<core::AutoReply>(r, 0); });
  });
}

StoreStatus upsert_auto_reply(Database& db, const core::AutoReply& rule) {
  // Trimming is only for this test; the id is stored with its spaces.
  if (base::trim(rule.id).empty()) return std::unexpected(StoreError::invalid("an auto-reply needs an id"));
  const std::string text = json::to_text(rule);
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // An empty table gives -1 + 1 = 0. After deletions the highest position counts, not the number
    // of rows: 0 and 2 lead to 3.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO autoreplies(id, position, rule) VALUES (?1, (SELECT COALESCE(MAX(position), -1) + "
                  "1 FROM autoreplies), ?2) ON CONFLICT(id) DO UPDATE SET rule = excluded.rule",
                  {rule.id, text}));
    return {};
  });
}

StoreStatus delete_auto_reply(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n, db.with_write_transaction(
                  [&](Connection& c) { return execute(c, "DELETE FROM autoreplies WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("auto-reply"));
  return {};
}

StoreStatus reorder_auto_replies(Database& db, std::span<const std::string> ids) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // Read inside the write transaction, so the check and the renumbering see the same rules. Only
    // ids are read, so an undecodable rule doesn't block a reorder.
    CORVALITH_TRY(auto stored, query_rows(c, "SELECT id FROM autoreplies", {}, col0_text));
    // The comparison sorts copies, because ids itself carries the wanted order used below.
    std::vector<std::string> given(ids.begin(), ids.end());
    std::sort(given.begin(), given.end());
    std::sort(stored.begin(), stored.end());
    const bool repeats = std::adjacent_find(given.begin(), given.end()) != given.end();
    if (repeats || given != stored) {
      return std::unexpected(
          StoreError::invalid("ids: list every auto-reply exactly once (the list changed; reload it)."));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE autoreplies SET position = ?1 WHERE id = ?2", {i, ids[i]}));
    }
    return {};
  });
}

}  // namespace corvalith::store
