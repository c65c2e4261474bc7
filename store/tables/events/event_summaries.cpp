/*
 * Answers questions about the event log with SQL on reader connections and changes no rows. Counts
 * and times come from SQL aggregates, while the label figures are built by passing whole events to
 * the core label code one at a time. The period summaries and label figures take only live events;
 * the lookups by actor or by id accept any origin. Periods include their start and exclude their
 * end, so neighbouring periods don't count an event twice. The two tally functions share one
 * routine, which runs on whatever connection it is given and so can join an open transaction.
 */
#include "store/tables/events/event_summaries.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "store/tables/columns.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::store {

namespace {

// Raises negatives to 0 before the cast; -1 would otherwise become 18446744073709551615.
std::uint64_t non_negative(std::int64_t v) { return static_cast<std::uint64_t>(std::max<std::int64_t>(v, 0)); }

// Selects the events to tally and feeds them in seq order, so a reversal comes after whatever was
// recorded before it. An empty bound leaves that side open. With from 100 and to 200, a tip at 100
// counts and one at 200 doesn't, but a reversal at 250 is still read.
StoreResult<core::LabelStats> tally_on(Connection& c, std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
  const std::string kinds =
      names_json({"follow", "subscription", "gift_batch", "tip", "paid_message", "platform_gift", "raid"});
  // Every live, visible reversal counts, whatever its time.
  static const std::string kTally = select_events(
      "WHERE origin = 'live' AND hidden = 0 AND ((kind IN (SELECT value FROM json_each(?1)) AND "
      "(?2 IS NULL OR occurred_at >= ?2) AND (?3 IS NULL OR occurred_at < ?3)) OR kind = 'reversal') ORDER BY seq ASC");
  CORVALITH_TRY(auto events, query_rows(c, kTally, {kinds, from, to}, event_row));
  core::LabelStats stats;
  for (const auto& e : events) core::tally_event_into_stats(stats, e);
  return stats;
}

}  // namespace

// MAX over no rows still yields one row holding NULL, so a log without such an event gives an
// empty value and not an error.
StoreResult<std::optional<std::int64_t>> find_last_stream_online(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_one(c, "SELECT MAX(occurred_at) FROM events WHERE kind = 'stream_online' AND origin = 'live'", {},
                     col0_opt_i64);
  });
}

StoreResult<std::optional<std::int64_t>> find_last_stream_offline_since(Database& db, std::int64_t since) {
  return db.with_reader_connection([&](Connection& c) {
    return query_one(c,
                     "SELECT MAX(occurred_at) FROM events WHERE kind = 'stream_offline' AND origin = 'live' AND "
                     "occurred_at >= ?1",
                     {since}, col0_opt_i64);
  });
}

// Runs two queries over the same period. The total covers every live chat message, hidden ones
// too, while the ranking leaves out rows without an actor id and rows with role bit 1 or 256 set,
// so its counts can add up to less than the total. For example, roles 2 gives 2 & 257 = 0 and
// stays, roles 3 gives 1 and drops out, and missing roles count as 0 and stay.
StoreResult<ChatActivity> count_chat_and_top_chatters(Database& db, std::int64_t from, std::int64_t to,
                                                      std::uint32_t limit) {
  return db.with_reader_connection([&](Connection& c) -> StoreResult<ChatActivity> {
    ChatActivity out;
    CORVALITH_TRY(auto n, query_one(c,
                          "SELECT COUNT(*) FROM events WHERE kind = 'chat_message' AND origin = 'live' AND "
                          "occurred_at >= ?1 AND occurred_at < ?2",
                          {from, to}, col0_i64));
    out.messages = non_negative(n);
    // Grouping by actor id keeps a renamed chatter as one entry, shown under the name that sorts
    // last. Equal counts go to whoever wrote most recently. The limit is ?2 and the end is ?3, so
    // the parameter order differs from the query above.
    CORVALITH_TRY(out.top_chatters,
        query_rows(c,
                   "SELECT platform, MAX(actor_name), COUNT(*) AS n FROM events WHERE kind = 'chat_message' AND "
                   "origin = 'live' AND occurred_at >= ?1 AND occurred_at < ?3 AND actor_id IS NOT NULL AND "
                   "(COALESCE(json_extract(data, '$.actor.roles'), 0) & 257) = 0 GROUP BY platform, actor_id "
                   "ORDER BY n DESC, MAX(seq) DESC LIMIT ?2",
                   {from, limit, to}, [](const Row& r) -> StoreResult<ChatterCount> {
                     ChatterCount cc;
                     CORVALITH_TRY(cc.platform, read_platform_column(r, 0));
                     CORVALITH_TRY(auto name, r.opt_text(1));
                     // The name is NULL when none of the chatter's rows has one.
                     cc.name = name.value_or("");
                     CORVALITH_TRY(auto count, r.i64(2));
                     cc.messages = non_negative(count);
                     return cc;
                   }));
    return out;
  });
}

StoreResult<std::vector<ChatModerator>> list_chatting_moderators(Database& db, std::int64_t from, std::int64_t to,
                                                                 std::uint64_t limit) {
  // A limit of 0 becomes 1 and 1000 becomes 200.
  const std::uint64_t bound = std::clamp<std::uint64_t>(limit, 1, 200);
  // Keeps messages with role bit 2 set and bit 256 clear: 2 and 3 pass, 258 and missing roles
  // don't. Rows are grouped by lower-case name within a platform, so "Ann" and "ann" give one
  // entry, shown as "ann" because lower case sorts higher.
  return db.with_reader_connection([&](Connection& c) {
    return query_rows(c,
                      "SELECT platform, MAX(actor_name) AS name FROM events WHERE kind = 'chat_message' AND origin = "
                      "'live' AND hidden = 0 AND occurred_at >= ?1 AND occurred_at < ?2 AND "
                      "(COALESCE(json_extract(data, '$.actor.roles'), 0) & 2) != 0 AND "
                      "(COALESCE(json_extract(data, '$.actor.roles'), 0) & 256) = 0 AND actor_name IS NOT NULL AND "
                      "actor_name != '' GROUP BY platform, LOWER(actor_name) ORDER BY LOWER(MAX(actor_name)) ASC LIMIT ?3",
                      {from, to, bound}, [](const Row& r) -> StoreResult<ChatModerator> {
                        ChatModerator m;
                        CORVALITH_TRY(m.platform, read_platform_column(r, 0));
                        CORVALITH_TRY(m.name, r.text(1));
                        return m;
                      });
  });
}

// Reads oldest first, so when more than 5000 events match, the earliest 5000 are returned. Hidden
// events are included.
StoreResult<std::vector<core::Event>> list_support_events_since(Database& db, std::int64_t since) {
  const std::string kinds = names_json(
      {"follow", "subscription", "gift_batch", "tip", "paid_message", "platform_gift", "raid", "reversal"});
  return db.with_reader_connection([&](Connection& c) {
    static const std::string kSince = select_events(
        "WHERE occurred_at >= ?1 AND origin = 'live' AND kind IN (SELECT value FROM json_each(?2)) ORDER BY seq ASC "
        "LIMIT 5000");
    return query_rows(c, kSince, {since, kinds}, event_row);
  });
}

StoreResult<std::optional<std::int64_t>> find_first_follow_at(Database& db, core::Platform platform,
                                                              std::string_view actor_id) {
  return db.with_reader_connection([&](Connection& c) {
    return query_one(c, "SELECT MIN(occurred_at) FROM events WHERE platform = ?1 AND actor_id = ?2 AND kind = 'follow'",
                     {core::platform_name(platform), actor_id}, col0_opt_i64);
  });
}

// Newest means highest seq, not latest occurred_at. The id is found first and the event loaded in
// a second read, so a row deleted in between gives an empty result and not an older event.
StoreResult<std::optional<core::Event>> find_latest_event_by_actor(Database& db, core::Platform platform,
                                                                   std::string_view actor_id, std::string_view kind) {
  CORVALITH_TRY(auto id, db.with_reader_connection([&](Connection& c) {
    return query_optional(c,
                          "SELECT id FROM events WHERE platform = ?1 AND actor_id = ?2 AND kind = ?3 ORDER BY seq DESC "
                          "LIMIT 1",
                          {core::platform_name(platform), actor_id, kind}, col0_text);
  }));
  if (!id) return std::optional<core::Event>{};
  return get_event(db, *id);
}

// An unknown id, a hidden message and an event of another kind all give the same empty result.
StoreResult<std::optional<core::Event>> get_visible_chat_message(Database& db, std::string_view id) {
  return db.with_reader_connection([&](Connection& c) {
    static const std::string kVisibleChat =
        select_events("WHERE id = ?1 AND kind = 'chat_message' AND hidden = 0 LIMIT 1");
    return query_optional(c, kVisibleChat, {id}, event_row);
  });
}

StoreResult<core::LatestValues> load_latest_label_events(Database& db) {
  return db.with_reader_connection([](Connection& c) -> StoreResult<core::LatestValues> {
    core::LatestValues latest;
    constexpr std::string_view kNewest = " ORDER BY seq DESC LIMIT 1";
    static const std::string head = select_events("WHERE origin = 'live' AND hidden = 0 AND ");
    // Runs one query for the newest match and hands it to the label values; no match leaves them
    // as they are. The condition is pasted into the SQL, so it must be fixed text, with values
    // passed as params.
    auto feed = [&](std::string_view where, Params params) -> StoreStatus {
      CORVALITH_TRY(auto e, query_optional(c, head + std::string(where) + std::string(kNewest), params, event_row));
      if (e) core::track_latest_event(latest, *e);
      return {};
    };
    for (std::string_view kind : {"follow", "subscription", "gift_batch", "raid"}) {
      // A subscription that names a gifter is passed over, so the newest one without a gifter is
      // used.
      const std::string_view where = kind == "subscription"
                                         ? "kind = ?1 AND json_extract(data, '$.gifted_by') IS NULL"
                                         : "kind = ?1";
      CORVALITH_CHECK_OR_RETURN(feed(where, {kind}));
    }
    // A tip needs the status captured; a paid message doesn't. An event whose source id is named
    // by a live, visible reversal is skipped: with tips at seq 10 and 12 and a reversal of the
    // second at 13, the tip at 10 is used. An event without a source id can't be matched and
    // stays.
    CORVALITH_CHECK_OR_RETURN(
        feed("kind IN ('tip', 'paid_message') AND (kind != 'tip' OR json_extract(data, '$.status') = "
             "'captured') AND (source_id IS NULL OR NOT EXISTS (SELECT 1 FROM events r WHERE r.kind = "
             "'reversal' AND r.origin = 'live' AND r.hidden = 0 AND json_extract(r.data, "
             "'$.original_source_id') = events.source_id))",
             {}));
    CORVALITH_CHECK_OR_RETURN(feed("kind = 'platform_gift' AND json_extract(data, '$.value.unit') = 'bits'", {}));
    return latest;
  });
}

StoreResult<core::LabelStats> tally_support_events(Database& db, std::optional<std::int64_t> from,
                                                   std::optional<std::int64_t> to) {
  // A single statement sees one state of the log, so no transaction is needed here.
  return db.with_reader_connection([&](Connection& c) { return tally_on(c, from, to); });
}

StoreResult<std::pair<core::LabelStats, std::uint64_t>> tally_support_events_with_max_seq(
    Database& db, std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
  return db.with_reader_connection([&](Connection& c) -> StoreResult<std::pair<core::LabelStats, std::uint64_t>> {
    // Holds both reads to one state of the log. Otherwise an event stored between them could be in
    // the tally yet lie above the returned seq, and a caller adding later events by seq would
    // count it twice.
    CORVALITH_CHECK_OR_RETURN(c.execute_batch("BEGIN"));
    // The early returns on failure leave only this lambda, so the COMMIT below runs either way and
    // the connection isn't left inside a transaction.
    auto result = [&]() -> StoreResult<std::pair<core::LabelStats, std::uint64_t>> {
      CORVALITH_TRY(auto max_seq, query_one(c, "SELECT COALESCE(MAX(seq), 0) FROM events", {}, col0_i64));
      CORVALITH_TRY(auto stats, tally_on(c, from, to));
      return std::pair{std::move(stats), non_negative(max_seq)};
    }();
    (void)c.execute_batch("COMMIT");
    return result;
  });
}

}  // namespace corvalith::store
