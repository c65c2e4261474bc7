/*
 * Stores events as rows and turns rows back into events. The whole kind is written as JSON into
 * the data column, while its name and actor are also copied into columns of their own so that SQL
 * can filter on them; reading rebuilds the kind from the JSON alone. Every query that returns
 * events goes through the shared column list and row mapper, which must agree on order. Changes
 * run in write transactions and lookups on reader connections, with Connection overloads for
 * callers that already hold one. Moderation only sets the hidden and held flags; pruning is what
 * deletes rows.
 */
#include "store/tables/events/events.hpp"

#include <algorithm>
#include <concepts>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

StoreResult<core::EventOrigin> read_event_origin_column(const Row& r, int idx) {
  return read_enum_column<core::EventOrigin>(r, idx);
}

// Text that doesn't parse as a kind becomes a conversion error for this column, so a damaged row
// fails the read and isn't skipped.
StoreResult<core::EventKind> read_event_kind_column(const Row& r, int idx) {
  auto text = r.text(idx);
  if (!text) return std::unexpected(std::move(text.error()));
  auto k = core::event_kind_from_text(*text);
  if (!k) return std::unexpected(r.conversion_error(idx, json::to_text(k.error())));
  return std::move(*k);
}

// Hands std::visit the std::variant itself, whether the kind is one or derives from one. It
// returns a reference, so nothing is copied.
template <class... T>
const std::variant<T...>& as_variant(const std::variant<T...>& v) {
  return v;
}

// Picks the acting person at compile time by member name; the first match in the order actor,
// from, gifter, target wins. A kind that keeps its actor under another name still compiles but
// yields null, so its rows would be stored without an actor.
template <class K>
const core::Actor* actor_in(const K& k) {
  if constexpr (requires { { k.actor } -> std::convertible_to<const core::Actor&>; }) {
    return &k.actor;
  } else if constexpr (requires { { k.from } -> std::convertible_to<const core::Actor&>; }) {
    return &k.from;
  } else if constexpr (requires { { k.gifter } -> std::convertible_to<const core::Actor&>; }) {
    return &k.gifter;
  } else if constexpr (requires { { k.target } -> std::convertible_to<const core::Actor&>; }) {
    return &k.target;
  } else {
    return nullptr;
  }
}

}  // namespace

// The pointer leads into the given kind and is valid only as long as that kind lives.
const core::Actor* event_kind_actor(const core::EventKind& kind) {
  return std::visit([](const auto& k) { return actor_in(k); }, as_variant(kind));
}

// An empty list becomes "[]", which list_events_page takes as no filter.
std::string names_json(std::span<const std::string> names) { return json::to_text(std::vector<std::string>(names.begin(), names.end())); }

std::string names_json(std::initializer_list<std::string_view> names) {
  std::vector<std::string> v;
  for (auto n : names) v.emplace_back(n);
  return json::to_text(v);
}

// The indexes follow kEventColumns, from id at 0 to seq at 7, so the two must change together. The
// first column that can't be read fails the whole event.
StoreResult<core::Event> event_row(const Row& r) {
  core::Event e;
  CORVALITH_TRY(e.id, r.text(0));
  CORVALITH_TRY(e.platform, read_platform_column(r, 1));
  CORVALITH_TRY(e.source_id, r.opt_text(2));
  CORVALITH_TRY(e.origin, read_event_origin_column(r, 3));
  CORVALITH_TRY(e.occurred_at, r.i64(4));
  CORVALITH_TRY(e.received_at, r.i64(5));
  CORVALITH_TRY(e.kind, read_event_kind_column(r, 6));
  CORVALITH_TRY(auto seq, r.i64(7));
  e.seq = static_cast<std::uint64_t>(std::max<std::int64_t>(seq, 0));
  return e;
}

// The rest is appended unchanged, so it should hold fixed SQL with numbered parameters, not
// values.
std::string select_events(std::string_view rest) {
  std::string sql = "SELECT ";
  sql += kEventColumns;
  sql += " FROM events ";
  sql += rest;
  return sql;
}

StoreResult<std::optional<std::int64_t>> insert_event(Connection& c, const core::Event& event) {
  if (event.origin == core::EventOrigin::Test) return std::optional<std::int64_t>{};
  const std::string data = json::to_text(event.kind);
  const std::string_view kind = core::event_kind_name(event.kind);
  // These views point into the event, which outlives the statement. An actor without an id still
  // has its name stored, beside a NULL actor_id.
  std::optional<std::string_view> actor_id;
  std::optional<std::string_view> actor_name;
  if (const core::Actor* a = event_kind_actor(event.kind)) {
    if (a->id) actor_id = *a->id;
    actor_name = a->display_name;
  }
  CORVALITH_TRY(auto n, execute(c,
                      "INSERT OR IGNORE INTO events(id, platform, source_id, kind, origin, occurred_at, "
                      "received_at, actor_id, actor_name, data) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                      {event.id, core::platform_name(event.platform), event.source_id, kind, json::enum_name(event.origin),
                       event.occurred_at, event.received_at, actor_id, actor_name, data}));
  // Must come before the rowid is read: after an ignored duplicate, last_insert_rowid would still
  // give the row of an earlier insert.
  if (n == 0) return std::optional<std::int64_t>{};
  return std::optional(c.last_insert_rowid());
}

StoreResult<std::optional<std::int64_t>> insert_event(Database& db, const core::Event& event) {
  // Checked here as well, so a test event doesn't open a write transaction for nothing.
  if (event.origin == core::EventOrigin::Test) return std::optional<std::int64_t>{};
  return db.with_write_transaction([&](Connection& c) { return insert_event(c, event); });
}

StoreResult<std::optional<std::string>> find_event_id_by_source(Connection& c, core::Platform platform,
                                                                std::string_view source_id) {
  return query_optional(c, "SELECT id FROM events WHERE platform = ?1 AND source_id = ?2",
                        {core::platform_name(platform), source_id}, col0_text);
}

StoreResult<std::optional<std::string>> find_event_id_by_source(Database& db, core::Platform platform,
                                                                std::string_view source_id) {
  return db.with_reader_connection([&](Connection& c) {
    return find_event_id_by_source(c, platform, source_id);
  });
}

StoreResult<std::optional<core::Event>> get_event(Database& db, std::string_view id) {
  // One statement: a row pruned between two reads must not turn into an
  // older event.
  static const std::string kById = select_events("WHERE id = ?1");
  return db.with_reader_connection([&](Connection& c) { return query_optional(c, kById, {id}, event_row); });
}

StoreResult<std::vector<std::pair<std::int64_t, core::Event>>> list_events_page(Database& db,
                                                                                std::optional<std::int64_t> before,
                                                                                std::uint32_t limit,
                                                                                std::span<const std::string> kinds,
                                                                                bool visible_only) {
  // A limit of 0 becomes 1, and anything above 500 becomes 500. `before` itself is excluded: with
  // rows 1 to 5 and a limit of 2, the first page is 5 and 4, and passing 4 gives 3 and 2.
  const std::uint32_t bound = std::clamp<std::uint32_t>(limit, 1, kMaxEventPage);
  const std::string kinds_json = names_json(kinds);
  // Two texts rather than "?1 IS NULL OR seq < ?1", which keeps SQLite from
  // starting at the key and makes every deep page scan all newer rows.
  static const std::string kNewest = select_events(
      "WHERE (json_array_length(?2) = 0 OR kind IN (SELECT value FROM json_each(?2))) AND (?4 = 0 OR hidden = 0) "
      "ORDER BY seq DESC LIMIT ?3");
  static const std::string kBefore = select_events(
      "WHERE seq < ?1 AND (json_array_length(?2) = 0 OR kind IN (SELECT value FROM json_each(?2))) AND "
      "(?4 = 0 OR hidden = 0) ORDER BY seq DESC LIMIT ?3");
  return db.with_reader_connection([&](Connection& c) {
    // Both texts number their parameters alike, so one list serves either; kNewest simply doesn't
    // use ?1. A false visible_only binds as 0 and switches the hidden test off.
    return query_rows(c, before ? kBefore : kNewest, {before, kinds_json, bound, visible_only},
                      [](const Row& r) -> StoreResult<std::pair<std::int64_t, core::Event>> {
                        // Returned as stored, signed and unclamped, so it can be passed back as
                        // `before`.
                        CORVALITH_TRY(auto seq, r.i64(7));
                        CORVALITH_TRY(auto e, event_row(r));
                        return std::pair{seq, std::move(e)};
                      });
  });
}

// Matches only a row that is still visible, so a repeated call returns false, as does an unknown
// source id.
StoreResult<bool> hide_event_by_source(Database& db, core::Platform platform, std::string_view source_id) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c, "UPDATE events SET hidden = 1 WHERE platform = ?1 AND source_id = ?2 AND hidden = 0",
                   {core::platform_name(platform), source_id});
  }));
  return n > 0;
}

// Goes by the time of receipt, not of occurrence, and counts only the messages this call hid.
StoreResult<std::uint64_t> hide_recent_chat_by_user(Database& db, core::Platform platform, std::string_view actor_id,
                                                    std::int64_t since) {
  return db.with_write_transaction([&](Connection& c) {
    return execute(c,
                   "UPDATE events SET hidden = 1 WHERE platform = ?1 AND actor_id = ?2 AND kind = 'chat_message' AND "
                   "received_at >= ?3 AND hidden = 0",
                   {core::platform_name(platform), actor_id, since});
  });
}

// Holding also hides. The update doesn't look at the current flags, so an event already held gives
// true again.
StoreResult<bool> hold_event(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c, "UPDATE events SET held = 1, hidden = 1 WHERE id = ?1", {id});
  }));
  return n > 0;
}

// Only a held row matches, so a second release returns nothing. Starting from held 1 and hidden 1,
// show gives 0 and 0, while no show gives 0 and 1. The event is read back after the write, so it
// is also empty if the row was deleted in between.
StoreResult<std::optional<core::Event>> release_held_event(Database& db, std::string_view id, bool show) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c,
                   "UPDATE events SET held = 0, hidden = CASE WHEN ?2 THEN 0 ELSE hidden END WHERE id = ?1 AND held = 1",
                   {id, show});
  }));
  if (n == 0) return std::optional<core::Event>{};
  return get_event(db, id);
}

// Collects the ids first, oldest first, then loads each event in a read of its own. One deleted in
// the meantime is skipped, so the list can be shorter than the number of ids found.
StoreResult<std::vector<core::Event>> list_held_events(Database& db, std::uint32_t limit) {
  CORVALITH_TRY(auto ids, db.with_reader_connection([&](Connection& c) -> StoreResult<std::vector<std::string>> {
    CORVALITH_TRY(auto st, Statement::prepare(c, "SELECT id FROM events WHERE held = 1 ORDER BY seq LIMIT ?1"));
    CORVALITH_CHECK_OR_RETURN(st.bind({limit}));
    return collect_rows(st, 0);
  }));
  std::vector<core::Event> out;
  for (const auto& id : ids) {
    CORVALITH_TRY(auto e, get_event(db, id));
    if (e) out.push_back(std::move(*e));
  }
  return out;
}

StoreResult<std::uint64_t> prune_chat_events(Database& db, std::uint32_t days) {
  // Widens the days before multiplying: 50 days are 4,320,000,000 ms, more than 32 bits can hold.
  // With 0 days the cutoff is now, so all chat received earlier goes, held and hidden messages
  // included.
  const std::int64_t cutoff = base::now_unix_ms() - static_cast<std::int64_t>(days) * 86'400'000;
  return db.with_write_transaction([&](Connection& c) {
    return execute(c, "DELETE FROM events WHERE kind = 'chat_message' AND received_at < ?1", {cutoff});
  });
}

}  // namespace corvalith::store
