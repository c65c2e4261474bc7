/*
 * Maps platform accounts to people and keeps what is known about each account. The pair of
 * platform and user id leads through find_viewer_id to a viewer id, which several accounts may
 * share. upsert_identity creates the person and the account at first sight, claims imported points
 * in the same transaction, and afterwards only refreshes the account. record_chat_message builds
 * on it and reports how the person stood before the message. Functions taking a Connection work
 * inside whatever the caller has open, while those taking a Database open their own reader or
 * write transaction.
 */
#include "store/tables/audience/viewers.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// Trims first and then drops every "@" in front, so " @@ann " becomes "ann" and a name made only
// of "@" becomes empty. The result points into the argument's text and must not outlive it.
std::string_view without_leading_ats(std::string_view s) {
  s = base::trim(s);
  while (!s.empty() && s.front() == '@') s.remove_prefix(1);
  return s;
}

// Inside the transaction that created the identity: imported points for
// this account move to the new person's balance.
StoreStatus claim_pending_points(Connection& c, const core::Actor& actor, std::int64_t viewer_id, std::int64_t now) {
  // Needs actor.id to be set, which upsert_identity has checked. Without a login the key is empty.
  const std::string_view key = actor.login ? without_leading_ats(*actor.login) : std::string_view();
  struct Pending {
    std::int64_t rowid, points;
  };
  // An import row matches by user id, or by login ignoring ASCII case if it has no user id. The
  // login route is closed for YouTube, and rows still marked needs_match are left alone.
  CORVALITH_TRY(auto rows, query_rows(c,
                            "SELECT rowid, points FROM pending_points WHERE platform = ?1 AND needs_match = 0 AND "
                            "(user_id = ?2 OR (user_id IS NULL AND ?1 <> 'youtube' AND ?3 <> '' AND login = ?3 "
                            "COLLATE NOCASE))",
                            {core::platform_name(actor.platform), *actor.id, key}, [](const Row& r) -> StoreResult<Pending> {
                              CORVALITH_TRY(auto id, r.i64(0));
                              CORVALITH_TRY(auto pts, r.i64(1));
                              return Pending{id, pts};
                            }));
  if (rows.empty()) return {};
  std::int64_t amount = 0;
  // One account can match by id and by login at once. With rows of 300 and 200 points the person
  // gets 300, not 500.
  for (const auto& p : rows) amount = std::max(amount, p.points);  // matches are not added up
  // All matches go, including the smaller ones that were not paid out, so none can be claimed
  // later.
  for (const auto& p : rows) CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM pending_points WHERE rowid = ?1", {p.rowid}));
  // Adds to a balance if one exists and stops at kPointsCap in either branch, the same rule as
  // bulk payments in loyalty.cpp.
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (?1, MIN(?2, ?3), ?4) "
                "ON CONFLICT(viewer_id) DO UPDATE SET points = MIN(points + excluded.points, ?3), updated_at = "
                "excluded.updated_at",
                {viewer_id, amount, kPointsCap, now}));
  return {};
}

// Reads by position, so the order here must match the SELECT in card_on.
StoreResult<ViewerIdentity> identity_row(const Row& r) {
  ViewerIdentity v;
  CORVALITH_TRY(v.platform, r.text(0));
  CORVALITH_TRY(v.user_id, r.text(1));
  CORVALITH_TRY(v.login, r.text(2));
  CORVALITH_TRY(v.display_name, r.text(3));
  CORVALITH_TRY(v.first_seen, r.i64(4));
  CORVALITH_TRY(v.last_seen, r.i64(5));
  CORVALITH_TRY(v.messages, r.i64(6));
  CORVALITH_TRY(v.timeouts, r.i64(7));
  return v;
}

StoreResult<ViewerCard> card_on(Connection& c, core::Platform platform, std::string_view user_id) {
  CORVALITH_TRY(auto id, find_viewer_id(c, platform, user_id));
  if (!id) return std::unexpected(StoreError::not_found("viewer"));
  // The note belongs to the person, so each of their accounts shows the same one.
  CORVALITH_TRY(auto note, query_one(c, "SELECT note FROM viewers WHERE id = ?1", {*id}, col0_text));
  CORVALITH_TRY(auto identities,
      query_rows(c,
                 "SELECT platform, user_id, login, display_name, first_seen, last_seen, messages, timeouts FROM "
                 "viewer_identities WHERE viewer_id = ?1 ORDER BY first_seen ASC",
                 {*id}, identity_row));
  return ViewerCard{*id, std::move(note), std::move(identities)};
}

}  // namespace

// An account not seen before gives an empty optional, not an error; callers that need a person
// turn that into "not found" themselves.
StoreResult<std::optional<std::int64_t>> find_viewer_id(Connection& c, core::Platform platform, std::string_view user_id) {
  return query_optional(c, "SELECT viewer_id FROM viewer_identities WHERE platform = ?1 AND user_id = ?2",
                        {core::platform_name(platform), user_id}, col0_i64);
}

StoreResult<std::optional<ViewerActivity>> get_viewer_activity(Connection& c, core::Platform platform,
                                                               std::string_view user_id) {
  // "i" finds the given account and "o" all accounts of the same person, so 3 messages on Twitch
  // and 4 on Kick give 7. MAX skips accounts that have no message time and is null if none has
  // one. GROUP BY matters for an unknown account: without it the aggregates would return one row
  // of nulls instead of no row.
  return query_optional(c,
                        "SELECT i.viewer_id, MAX(o.last_message_at), SUM(o.messages) FROM viewer_identities i JOIN "
                        "viewer_identities o ON o.viewer_id = i.viewer_id WHERE i.platform = ?1 AND i.user_id = ?2 "
                        "GROUP BY i.viewer_id",
                        {core::platform_name(platform), user_id}, [](const Row& r) -> StoreResult<ViewerActivity> {
                          ViewerActivity a;
                          CORVALITH_TRY(a.viewer_id, r.i64(0));
                          CORVALITH_TRY(a.last_message_at, r.opt_i64(1));
                          CORVALITH_TRY(a.messages, r.i64(2));
                          return a;
                        });
}

// Returns the viewer id, or an empty optional if the actor has no id, since there is then no
// account to store. Other events than messages refresh the names and last_seen but leave the
// message count as it was.
StoreResult<std::optional<std::int64_t>> upsert_identity(Connection& c, const core::Actor& actor, bool is_message) {
  if (!actor.id) return std::optional<std::int64_t>{};
  const std::int64_t now = base::now_unix_ms();
  // The stored login falls back to the display name. claim_pending_points looks at actor.login
  // itself, so a display name alone can't claim imported points.
  const std::string& login = actor.login ? *actor.login : actor.display_name;
  const std::int64_t counted = is_message ? 1 : 0;
  CORVALITH_TRY(auto known, find_viewer_id(c, actor.platform, *actor.id));
  if (known) {
    // first_seen and the link to the person stay untouched, and no points are claimed on this
    // path.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "UPDATE viewer_identities SET login = ?3, display_name = ?4, last_seen = ?5, messages = "
                  "messages + ?6 WHERE platform = ?1 AND user_id = ?2",
                  {core::platform_name(actor.platform), *actor.id, login, actor.display_name, now, counted}));
    return known;
  }
  CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO viewers(note) VALUES ('')"));
  // Has to be read before the next insert, which would replace it with the rowid of the identity.
  const std::int64_t viewer_id = c.last_insert_rowid();
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "INSERT INTO viewer_identities(platform, user_id, viewer_id, login, display_name, first_seen, "
                "last_seen, messages) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)",
                {core::platform_name(actor.platform), *actor.id, viewer_id, login, actor.display_name, now, counted}));
  // Runs only for a new account, so a returning one is not checked against pending points again.
  CORVALITH_CHECK_OR_RETURN(claim_pending_points(c, actor, viewer_id, now));
  return std::optional(viewer_id);
}

StoreResult<std::optional<std::int64_t>> upsert_identity(Database& db, const core::Actor& actor, bool is_message) {
  if (!actor.id) return std::optional<std::int64_t>{};
  return db.with_write_transaction([&](Connection& c) { return upsert_identity(c, actor, is_message); });
}

StoreResult<std::optional<ViewerChatActivity>> record_chat_message(Connection& c, const core::Actor& actor) {
  if (!actor.id) return std::optional<ViewerChatActivity>{};
  // Must come before upsert_identity, which already counts the new message. Read afterwards, the
  // count would be at least 1 and first_message would never be true.
  CORVALITH_TRY(auto before, get_viewer_activity(c, actor.platform, *actor.id));
  CORVALITH_TRY(auto viewer_id, upsert_identity(c, actor, true));
  if (!viewer_id) return std::optional<ViewerChatActivity>{};
  const std::int64_t now = base::now_unix_ms();
  // Kept apart from last_seen, which upsert_identity also moves for events that are not messages.
  CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE viewer_identities SET last_message_at = ?3 WHERE platform = ?1 AND user_id = ?2",
                {core::platform_name(actor.platform), *actor.id, now}));
  ViewerChatActivity out;
  out.viewer_id = *viewer_id;
  if (before) out.previous_message_at = before->last_message_at;
  // Concerns the person, not the account: someone known only from a follow has 0 messages and
  // still counts as first, while a chatter writing from a second linked account does not.
  out.first_message = !before || before->messages == 0;
  return std::optional(out);
}

StoreResult<std::optional<ViewerChatActivity>> record_chat_message(Database& db, const core::Actor& actor) {
  if (!actor.id) return std::optional<ViewerChatActivity>{};
  return db.with_write_transaction([&](Connection& c) { return record_chat_message(c, actor); });
}

StoreResult<bool> increment_timeouts(Database& db, core::Platform platform, std::string_view user_id) {
  CORVALITH_TRY(auto n, db.with_write_transaction([&](Connection& c) {
    return execute(c, "UPDATE viewer_identities SET timeouts = timeouts + 1 WHERE platform = ?1 AND user_id = ?2",
                   {core::platform_name(platform), user_id});
  }));
  // No updated row means the account is unknown; the result is then false and no identity is
  // created.
  return n > 0;
}

StoreResult<ViewerCard> get_viewer_card(Database& db, core::Platform platform, std::string_view user_id) {
  return db.with_reader_connection([&](Connection& c) { return card_on(c, platform, user_id); });
}

StoreStatus set_viewer_note(Database& db, core::Platform platform, std::string_view user_id, std::string_view note) {
  // Counts characters, not bytes, and exactly 2,000 still pass. The check comes first, so a note
  // that is too long is reported even for an unknown viewer.
  if (base::count_chars(note) > kMaxNoteChars) {
    return std::unexpected(StoreError::invalid("notes can be up to 2,000 characters"));
  }
  // Supplies the viewer id for the update, and ends with "not found" for an unknown account before
  // a write transaction is opened.
  CORVALITH_TRY(auto card, get_viewer_card(db, platform, user_id));
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE viewers SET note = ?2 WHERE id = ?1", {card.viewer_id, note}));
    return {};
  });
}

StoreResult<std::optional<ViewerMatch>> find_viewer_by_name(Database& db, core::Platform platform, std::string_view name) {
  const std::string_view cleaned = without_leading_ats(name);
  // A name with nothing left after cleaning is no match, and the database isn't asked.
  if (cleaned.empty()) return std::optional<ViewerMatch>{};
  return db.with_reader_connection([&](Connection& c) {
    // Names are not unique here: logins and display names are both compared, ignoring ASCII case,
    // and among several matches the account seen last wins.
    return query_optional(c,
                          "SELECT user_id, display_name FROM viewer_identities WHERE platform = ?1 AND (login = ?2 "
                          "COLLATE NOCASE OR display_name = ?2 COLLATE NOCASE) ORDER BY last_seen DESC LIMIT 1",
                          {core::platform_name(platform), cleaned}, [](const Row& r) -> StoreResult<ViewerMatch> {
                            ViewerMatch m;
                            CORVALITH_TRY(m.user_id, r.text(0));
                            CORVALITH_TRY(m.display_name, r.text(1));
                            return m;
                          });
  });
}

// Oldest last_seen first, so if two accounts share a login, the one seen more recently comes later
// in the list.
StoreResult<std::vector<IdentityKey>> list_identity_keys(Connection& c, core::Platform platform) {
  return query_rows(c, "SELECT user_id, login, viewer_id FROM viewer_identities WHERE platform = ?1 ORDER BY last_seen",
                    {core::platform_name(platform)}, [](const Row& r) -> StoreResult<IdentityKey> {
                      IdentityKey k;
                      CORVALITH_TRY(k.user_id, r.text(0));
                      CORVALITH_TRY(k.login, r.text(1));
                      CORVALITH_TRY(k.viewer_id, r.i64(2));
                      return k;
                    });
}

}  // namespace corvalith::store
