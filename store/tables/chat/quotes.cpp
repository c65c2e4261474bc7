/*
 * Keeps quotes and named counters in two tables. Reads go through a reader connection and changes
 * through a write transaction. New and edited quote texts pass the same check before the
 * transaction starts, so a refused text never opens one. Quotes come back through one row reader,
 * while a new quote is built from the values just inserted.
 */
#include "store/tables/chat/quotes.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"

namespace corvalith::store {

namespace {


// Columns are read by position, so each SELECT used with this must list id, text, added_by, at in
// that order.
StoreResult<Quote> quote_row(const Row& r) {
  CORVALITH_TRY(auto id, r.i64(0));
  CORVALITH_TRY(auto text, r.text(1));
  CORVALITH_TRY(auto by, r.text(2));
  CORVALITH_TRY(auto at, r.i64(3));
  return Quote{id, std::move(text), std::move(by), at};
}

}  // namespace

StoreResult<std::string> checked_quote_text(std::string_view text) {
  const std::string_view t = base::trim(text);
  // Counted after trimming and in characters, not bytes: 400 two-byte letters pass although they
  // take 800 bytes.
  const std::size_t n = base::count_chars(t);
  if (n == 0 || n > kMaxQuoteChars) return std::unexpected(StoreError::invalid("quotes are 1 to 400 characters"));
  return std::string(t);
}

StoreResult<std::optional<Quote>> get_quote(Database& db, std::optional<std::int64_t> id) {
  return db.with_reader_connection([&](Connection& c) {
    if (!id) {
      // The parameter is bound to null, which makes the condition true for every row. The random
      // order with LIMIT 1 then picks one, and an empty table gives an empty optional rather than
      // an error.
      return query_optional(c, "SELECT id, text, added_by, at FROM quotes WHERE ?1 IS NULL ORDER BY RANDOM() LIMIT 1",
                            {nullptr}, quote_row);
    }
    return query_optional(c, "SELECT id, text, added_by, at FROM quotes WHERE id = ?1", {*id}, quote_row);
  });
}

StoreResult<std::int64_t> count_quotes(Database& db) {
  return db.with_reader_connection([](Connection& c) { return query_one(c, "SELECT COUNT(*) FROM quotes", {}, col0_i64); });
}

StoreResult<std::vector<Quote>> list_quotes(Database& db) {
  return db.with_reader_connection(
      [](Connection& c) { return query_rows(c, "SELECT id, text, added_by, at FROM quotes ORDER BY id", {}, quote_row); });
}

StoreResult<Quote> add_quote(Database& db, std::string_view text, std::string_view added_by) {
  CORVALITH_TRY(auto trimmed, checked_quote_text(text));
  // Taken once, so that the row and the returned quote carry the same time.
  const std::int64_t now = base::now_unix_ms();
  return db.with_write_transaction([&](Connection& c) -> StoreResult<Quote> {
    CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO quotes(text, added_by, at) VALUES (?1, ?2, ?3)", {trimmed, added_by, now}));
    // The last rowid belongs to the connection, so it must be read before another insert on it
    // replaces the value.
    return Quote{c.last_insert_rowid(), trimmed, std::string(added_by), now};
  });
}

StoreResult<Quote> update_quote_text(Database& db, std::int64_t id, std::string_view text) {
  CORVALITH_TRY(auto trimmed, checked_quote_text(text));
  return db.with_write_transaction([&](Connection& c) -> StoreResult<Quote> {
    CORVALITH_TRY(auto changed, execute(c, "UPDATE quotes SET text = ?2 WHERE id = ?1", {id, trimmed}));
    // An UPDATE that matches no row still succeeds; only the count shows that the quote is
    // missing.
    if (changed == 0) return std::unexpected(StoreError::not_found("quote"));
    // Read back in the same transaction, so the author and time come from the row and no other
    // write can come between.
    return query_one(c, "SELECT id, text, added_by, at FROM quotes WHERE id = ?1", {id}, quote_row);
  });
}

StoreStatus delete_quote(Database& db, std::int64_t id) {
  CORVALITH_TRY(auto deleted,
      db.with_write_transaction([&](Connection& c) { return execute(c, "DELETE FROM quotes WHERE id = ?1", {id}); }));
  if (deleted == 0) return std::unexpected(StoreError::not_found("quote"));
  return {};
}

StoreResult<std::vector<std::pair<std::string, std::int64_t>>> list_counters(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // Names sort by bytes, which puts upper case first: Wins comes before deaths.
    return query_rows(c, "SELECT name, value FROM counters ORDER BY name", {},
                      [](const Row& r) -> StoreResult<std::pair<std::string, std::int64_t>> {
                        CORVALITH_TRY(auto name, r.text(0));
                        CORVALITH_TRY(auto value, r.i64(1));
                        return std::pair{std::move(name), value};
                      });
  });
}

// Overwrites without reading the old value, so a stored value that is not an integer doesn't stop
// it.
StoreResult<std::int64_t> set_counter(Database& db, std::string_view name, std::int64_t value) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::int64_t> {
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO counters(name, value) VALUES (?1, ?2) ON CONFLICT(name) DO UPDATE SET value = "
                  "excluded.value",
                  {name, value}));
    return value;
  });
}

// A name without a row counts as success, unlike deleting a quote: the number of deleted rows is
// dropped.
StoreStatus delete_counter(Database& db, std::string_view name) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM counters WHERE name = ?1", {name}));
    return {};
  });
}

}  // namespace corvalith::store
