/*
 * Stores timers and commands as JSON documents keyed by id, in two tables handled alike. Saving
 * validates first, then writes the document in a transaction. The plain lists decode each row
 * here, while the readable ones hand the work to query_readable_rows. Commands differ from timers
 * in one way: they are validated against the commands already stored.
 */
#include "store/tables/chat/chatbot_rows.hpp"

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "core/bot/commands/chatbot.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// Shared by both deletes. sql must take the id as its one parameter, and noun names the record
// when no row was deleted, as in "timer not found".
StoreStatus delete_by_id(Database& db, std::string_view sql, std::string_view id, std::string_view noun) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) { return execute(c, sql, {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found(std::string(noun)));
  return {};
}

}  // namespace

// rowid gives the order in which timers were first added. A document that can't be decoded fails
// the whole call.
StoreResult<std::vector<core::Timer>> list_timers(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_rows(c, "SELECT timer FROM timers ORDER BY rowid", {},
                      [](const Row& r) { return read_json_column<core::Timer>(r, 0); });
  });
}

StoreResult<std::vector<core::Command>> list_commands(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_rows(c, "SELECT command FROM commands ORDER BY rowid", {},
                      [](const Row& r) { return read_json_column<core::Command>(r, 0); });
  });
}

// Selects rowid and id ahead of the document and passes the table name along, which the plain list
// doesn't do.
StoreResult<ReadableRows<core::Timer>> list_readable_timers(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_readable_rows<core::Timer>(c, "timers", "SELECT rowid, id, timer FROM timers ORDER BY rowid");
  });
}

StoreResult<ReadableRows<core::Command>> list_readable_commands(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_readable_rows<core::Command>(c, "commands", "SELECT rowid, id, command FROM commands ORDER BY rowid");
  });
}

StoreStatus upsert_timer(Database& db, const core::Timer& timer) {
  // Checked before the transaction opens, so an invalid timer never reaches the database.
  if (auto checked = core::validate_timer(timer); !checked) {
    return std::unexpected(StoreError::invalid(core::command_error_text(checked.error())));
  }
  const std::string text = json::to_text(timer);
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // The conflict branch updates the row in place and keeps its rowid, so an edited timer stays
    // where it was in the list. Replacing the row would move it to the end.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO timers(id, timer) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET timer = excluded.timer",
                  {timer.id, text}));
    return {};
  });
}

StoreStatus upsert_command(Database& db, const core::Command& command) {
  // Uses the plain list, so one stored command that can't be decoded makes this call return that
  // error before anything is written.
  CORVALITH_TRY(auto stored, list_commands(db));
  // When a command is edited, stored still holds its earlier version under the same id, so
  // validation is given both.
  if (auto checked = core::validate_command(command, stored); !checked) {
    return std::unexpected(StoreError::invalid(core::command_error_text(checked.error())));
  }
  const std::string text = json::to_text(command);
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // As with timers, an edited command keeps its rowid and its place in the list.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO commands(id, command) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET command = "
                  "excluded.command",
                  {command.id, text}));
    return {};
  });
}

StoreStatus delete_timer(Database& db, std::string_view id) {
  return delete_by_id(db, "DELETE FROM timers WHERE id = ?1", id, "timer");
}

// Deleting an unknown id is an error, not a silent success, so a second delete of the same command
// fails.
StoreStatus delete_command(Database& db, std::string_view id) {
  return delete_by_id(db, "DELETE FROM commands WHERE id = ?1", id, "command");
}

}  // namespace corvalith::store
