/*
 * Stores speech items awaiting approval in tts_pending, one row per item id. Plain reads use a
 * reader connection, while anything that removes rows, including taking an item, runs in a write
 * transaction. An item holds only the id of its event, so questions about the event's kind or
 * sender are answered through the events table, and items without a stored event fall outside
 * those answers.
 */
#include "store/tables/speech/tts_pending.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// tts_row reads these columns by position and the INSERT binds its values in the same order, so a
// change here has to be made in all three places.
#define TTS_COLUMNS "id, event_id, text, created_at, platform, name, amount"

// The first four columns must hold a value of the right type; only platform, name and amount may
// be NULL. One bad column fails the read.
StoreResult<PendingTts> tts_row(const Row& r) {
  CORVALITH_TRY(auto id, r.text(0));
  CORVALITH_TRY(auto event_id, r.text(1));
  CORVALITH_TRY(auto text, r.text(2));
  CORVALITH_TRY(auto created, r.i64(3));
  CORVALITH_TRY(auto platform, r.opt_text(4));
  CORVALITH_TRY(auto name, r.opt_text(5));
  CORVALITH_TRY(auto amount, r.opt_text(6));
  return PendingTts{std::move(id),     std::move(event_id), std::move(text), created,
                    std::move(platform), std::move(name),   std::move(amount)};
}

}  // namespace

StoreStatus upsert_tts_pending(Database& db, const PendingTts& item) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // An existing row with the same id is replaced as a whole, so optional fields left empty in
    // the new item clear the stored ones.
    CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT OR REPLACE INTO tts_pending(" TTS_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  {item.id, item.event_id, item.text, item.created_at, item.platform, item.name, item.amount}));
    return {};
  });
}

StoreResult<std::optional<PendingTts>> get_tts_pending(Database& db, std::string_view id) {
  return db.with_reader_connection(
      [&](Connection& c) { return query_optional(c, "SELECT " TTS_COLUMNS " FROM tts_pending WHERE id = ?1", {id}, tts_row); });
}

StoreResult<std::optional<PendingTts>> take_tts_pending(Database& db, std::string_view id) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::optional<PendingTts>> {
    // An item that cannot be read returns here, before the DELETE, so it is not removed without
    // having been handed out.
    CORVALITH_TRY(auto item, query_optional(c, "SELECT " TTS_COLUMNS " FROM tts_pending WHERE id = ?1", {id}, tts_row));
    // Also runs when nothing was found; it then deletes no rows and the caller gets an empty
    // result.
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM tts_pending WHERE id = ?1", {id}));
    return item;
  });
}

StoreResult<std::vector<PendingTts>> list_tts_pending(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // Items beyond the first 500 appear only once older ones are gone. Items with equal created_at
    // have no fixed order among themselves.
    return query_rows(c, "SELECT " TTS_COLUMNS " FROM tts_pending ORDER BY created_at ASC LIMIT 500", {}, tts_row);
  });
}

StoreResult<std::uint64_t> count_pending_chat_tts(Database& db) {
  CORVALITH_TRY(auto n, db.with_reader_connection([](Connection& c) {
    // The inner join leaves out items whose event is not stored, so this count can be lower than
    // the number of items listed.
    return query_one(c,
                     "SELECT COUNT(*) FROM tts_pending t JOIN events e ON e.id = t.event_id WHERE e.kind = "
                     "'chat_message'",
                     {}, col0_i64);
  }));
  // Keeps a negative number from turning into a huge unsigned one in the cast.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0));
}

StoreResult<std::uint64_t> delete_tts_pending_by_event(Database& db, std::string_view event_id) {
  return db.with_write_transaction(
      [&](Connection& c) { return execute(c, "DELETE FROM tts_pending WHERE event_id = ?1", {event_id}); });
}

StoreResult<std::uint64_t> delete_tts_pending_by_user(Database& db, core::Platform platform, std::string_view actor_id) {
  return db.with_write_transaction([&](Connection& c) {
    return execute(c,
                   "DELETE FROM tts_pending WHERE event_id IN (SELECT id FROM events WHERE platform = ?1 AND actor_id = "
                   "?2 AND kind = 'chat_message')",
                   {core::platform_name(platform), actor_id});
  });
}

}  // namespace corvalith::store
