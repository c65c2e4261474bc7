/*
 * Keeps loyalty balances per person, not per platform account. Most operations turn an account
 * into a viewer id, read the balance, let points_change decide and store the result with
 * write_balance, all in one write transaction. A rule that refuses a change comes back as an
 * ordinary value with its outcome, while an unknown viewer or a database failure comes back as an
 * error. Bonuses and bulk payments work differently: they cut the balance off at the cap instead
 * of refusing. Giveaway fees leave the balance at once and are held as giveaway_spend rows until
 * they are refunded or settled.
 */
#include "store/tables/audience/loyalty.hpp"

#include <set>

#include "base/json/value.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

// query_one makes a missing row an error, whereas get_points reads it as 0. Pick between them by
// whether the caller must tell the two apart.
StoreResult<std::int64_t> loyalty_points_of(Connection& c, std::int64_t viewer_id) {
  return query_one(c, "SELECT points FROM loyalty_balances WHERE viewer_id = ?1", {viewer_id}, col0_i64);
}

namespace {

// Adds in a single statement, so no balance has to be read first. Both branches apply the cap: a
// balance of 999,999,999,990 plus 20 is stored as 1,000,000,000,000, and the 10 points beyond it
// are dropped.
constexpr std::string_view kAddCapped =
    "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (?1, MIN(?2, ?3), ?4) "
    "ON CONFLICT(viewer_id) DO UPDATE SET points = MIN(points + excluded.points, ?3), updated_at = excluded.updated_at";

// Applies a change to one person inside the caller's transaction.
StoreResult<PointsChange> change_on(Connection& c, std::int64_t viewer_id, std::int64_t delta, bool floor_at_zero) {
  CORVALITH_TRY(auto current, get_points(c, viewer_id));
  const PointsChange change = points_change(current, delta, floor_at_zero);
  // A refusal writes nothing and still returns successfully, so callers have to look at the
  // outcome as well as the error.
  if (change.outcome == PointsChange::Outcome::Applied) CORVALITH_CHECK_OR_RETURN(write_balance(c, viewer_id, change.balance));
  return change;
}

StoreResult<std::int64_t> viewer_or_not_found(Connection& c, core::Platform platform, std::string_view user_id) {
  CORVALITH_TRY(auto id, find_viewer_id(c, platform, user_id));
  if (!id) return std::unexpected(StoreError::not_found("viewer"));
  return *id;
}

}  // namespace

// Pure arithmetic with no database access, so transfer_points can work out both sides before
// writing. With a balance of 50 and a delta of -80, the result is NotEnough with 50, or Applied
// with 0 when floor_at_zero is set. Landing exactly on the cap or on 0 is allowed.
PointsChange points_change(std::int64_t current, std::int64_t delta, bool floor_at_zero) {
  std::int64_t next = 0;
  // Signed overflow is undefined in C++, so the sum is checked by the builtin and not by comparing
  // afterwards.
  if (__builtin_add_overflow(current, delta, &next)) {
    // Only a large positive delta can overflow from a valid balance.
    return {delta > 0 ? PointsChange::Outcome::OverCap : PointsChange::Outcome::NotEnough, current};
  }
  if (next > kPointsCap) return {PointsChange::Outcome::OverCap, current};
  if (next < 0) {
    if (!floor_at_zero) return {PointsChange::Outcome::NotEnough, current};
    next = 0;
  }
  return {PointsChange::Outcome::Applied, next};
}

// A viewer without a balance row counts as having 0 points, so a first credit needs no row
// prepared beforehand.
StoreResult<std::int64_t> get_points(Connection& c, std::int64_t viewer_id) {
  CORVALITH_TRY(auto p, query_optional(c, "SELECT points FROM loyalty_balances WHERE viewer_id = ?1", {viewer_id}, col0_i64));
  return p.value_or(0);
}

// Replaces the balance rather than adding to it, so the caller must have read the old value in the
// same transaction. Negative values become 0, but the cap is not applied here; callers get it from
// points_change or their own limit.
StoreStatus write_balance(Connection& c, std::int64_t viewer_id, std::int64_t points) {
  CORVALITH_CHECK_OR_RETURN(execute(c,
                "INSERT INTO loyalty_balances(viewer_id, points, updated_at) VALUES (?1, ?2, ?3) "
                "ON CONFLICT(viewer_id) DO UPDATE SET points = excluded.points, updated_at = excluded.updated_at",
                {viewer_id, std::max<std::int64_t>(points, 0), base::now_unix_ms()}));
  return {};
}

StoreResult<std::optional<std::int64_t>> get_identity_points(Database& db, core::Platform platform, std::string_view user_id) {
  return db.with_reader_connection([&](Connection& c) -> StoreResult<std::optional<std::int64_t>> {
    CORVALITH_TRY(auto id, find_viewer_id(c, platform, user_id));
    // An unknown account gives an empty optional, while a known person without a balance row gives
    // 0.
    if (!id) return std::optional<std::int64_t>{};
    CORVALITH_TRY(auto points, get_points(c, *id));
    return std::optional(points);
  });
}

StoreResult<PointsChange> adjust_points(Database& db, core::Platform platform, std::string_view user_id,
                                        std::int64_t delta, bool floor_at_zero) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<PointsChange> {
    CORVALITH_TRY(auto id, viewer_or_not_found(c, platform, user_id));
    return change_on(c, id, delta, floor_at_zero);
  });
}

StoreResult<PointsTransfer> transfer_points(Database& db, core::Platform from_platform, std::string_view from_user_id,
                                            core::Platform to_platform, std::string_view to_user_id,
                                            std::int64_t amount) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<PointsTransfer> {
    CORVALITH_TRY(auto giver, viewer_or_not_found(c, from_platform, from_user_id));
    CORVALITH_TRY(auto receiver, viewer_or_not_found(c, to_platform, to_user_id));
    // Both changes are decided before either is written, so a credit the
    // receiver can't take never costs the giver anything.
    PointsTransfer out;
    CORVALITH_TRY(auto giver_points, get_points(c, giver));
    // Negating INT64_MIN would overflow, so it is replaced by INT64_MAX, which points_change then
    // refuses as over the cap. The false means a giver who is short is refused, not drained to 0.
    out.giver = points_change(giver_points, amount == INT64_MIN ? INT64_MAX : -amount, false);
    if (out.giver.outcome != PointsChange::Outcome::Applied) return out;
    // When both accounts belong to one person, the credit has to start from the balance after the
    // deduction, because nothing is written yet. Sending 30 of 100 points to oneself gives 70 and
    // then 100; a fresh read would give 130 and create 30 points.
    std::int64_t receiver_points = out.giver.balance;
    if (receiver != giver) {
      CORVALITH_TRY(receiver_points, get_points(c, receiver));
    }
    out.receiver = points_change(receiver_points, amount, true);
    out.done = out.receiver->outcome == PointsChange::Outcome::Applied;
    if (!out.done) return out;
    // The giver is written first, so in a transfer to oneself the receiver's value, which includes
    // both changes, is the one that remains.
    CORVALITH_CHECK_OR_RETURN(write_balance(c, giver, out.giver.balance));
    CORVALITH_CHECK_OR_RETURN(write_balance(c, receiver, out.receiver->balance));
    return out;
  });
}

StoreResult<std::optional<std::int64_t>> award_support_bonus(Connection& c, core::Platform event_platform,
                                                             std::string_view source_id, core::Platform actor_platform,
                                                             std::string_view actor_user_id, std::uint32_t bonus) {
  if (bonus == 0) return std::optional<std::int64_t>{};
  // The person is looked up before the award is recorded, so an event from an unknown account does
  // not use up its one award.
  CORVALITH_TRY(auto id, find_viewer_id(c, actor_platform, actor_user_id));
  if (!id) return std::optional<std::int64_t>{};
  CORVALITH_TRY(auto inserted, execute(c, "INSERT OR IGNORE INTO loyalty_awards(platform, source_id, at) VALUES (?1, ?2, ?3)",
                             {core::platform_name(event_platform), source_id, base::now_unix_ms()}));
  // No inserted row means this platform and source id were already recorded, so a repeated event
  // pays nothing. The award row and the new balance belong to the same transaction.
  if (inserted == 0) return std::optional<std::int64_t>{};
  CORVALITH_TRY(auto current, get_points(c, *id));
  // Cannot overflow: the balance is at most the cap and the bonus is 32 bits wide. Whatever passes
  // the cap is dropped, and the return value is the new balance, not the bonus.
  const std::int64_t next = std::min<std::int64_t>(current + bonus, kPointsCap);
  CORVALITH_CHECK_OR_RETURN(write_balance(c, *id, next));
  return std::optional(next);
}

StoreResult<std::optional<std::int64_t>> award_support_bonus(Database& db, core::Platform event_platform,
                                                             std::string_view source_id, core::Platform actor_platform,
                                                             std::string_view actor_user_id, std::uint32_t bonus) {
  // Checked here too, so that a zero bonus doesn't open a write transaction.
  if (bonus == 0) return std::optional<std::int64_t>{};
  return db.with_write_transaction([&](Connection& c) {
    return award_support_bonus(c, event_platform, source_id, actor_platform, actor_user_id, bonus);
  });
}

StoreResult<std::uint64_t> add_points_to_viewers(Database& db, std::span<const AccountRef> accounts, std::uint32_t points) {
  if (accounts.empty() || points == 0) return 0;
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::uint64_t> {
    // A set of viewer ids pays a person once even when several of their accounts are listed.
    // Accounts without a viewer are skipped.
    std::set<std::int64_t> people;
    for (const auto& [platform, user_id] : accounts) {
      CORVALITH_TRY(auto id, find_viewer_id(c, platform, user_id));
      if (id) people.insert(*id);
    }
    for (std::int64_t id : people) {
      CORVALITH_CHECK_OR_RETURN(execute(c, kAddCapped, {id, points, kPointsCap, base::now_unix_ms()}));
    }
    // Counts the people, including those already at the cap whose balance did not grow.
    return people.size();
  });
}

StoreResult<std::vector<LeaderboardEntry>> list_leaderboard(Database& db, std::uint32_t limit) {
  // Keeps the row count between 1 and 500: a limit of 0 gives 1 row and 9,999 gives 500.
  const std::uint32_t bound = std::clamp<std::uint32_t>(limit, 1, 500);
  return db.with_reader_connection([&](Connection& c) {
    // The inner SELECT picks the account seen last for each person; joining on viewer_id alone
    // would list someone with three accounts three times. Equal balances are ordered by viewer id,
    // which keeps the order stable. The lambda reads columns by position, so it must change along
    // with the SELECT list.
    return query_rows(c,
                      "SELECT b.viewer_id, i.platform, i.user_id, i.login, i.display_name, b.points FROM "
                      "loyalty_balances b JOIN viewer_identities i ON i.rowid = (SELECT rowid FROM viewer_identities "
                      "WHERE viewer_id = b.viewer_id ORDER BY last_seen DESC LIMIT 1) WHERE b.points > 0 ORDER BY "
                      "b.points DESC, b.viewer_id ASC LIMIT ?1",
                      {bound}, [](const Row& r) -> StoreResult<LeaderboardEntry> {
                        LeaderboardEntry e;
                        CORVALITH_TRY(e.viewer_id, r.i64(0));
                        CORVALITH_TRY(e.platform, r.text(1));
                        CORVALITH_TRY(e.user_id, r.text(2));
                        CORVALITH_TRY(e.login, r.text(3));
                        CORVALITH_TRY(e.display_name, r.text(4));
                        CORVALITH_TRY(e.points, r.i64(5));
                        return e;
                      });
  });
}

StoreResult<PointsChange> spend_giveaway_points(Database& db, std::string_view giveaway_id, core::Platform platform,
                                                std::string_view user_id, std::int64_t cost) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<PointsChange> {
    CORVALITH_TRY(auto id, viewer_or_not_found(c, platform, user_id));
    CORVALITH_TRY(auto entered, query_one(c,
                                "SELECT EXISTS (SELECT 1 FROM giveaway_spend WHERE giveaway_id = ?1 AND viewer_id "
                                "= ?2)",
                                {giveaway_id, id}, col0_i64));
    // One entry per person and giveaway: a second account of the same person is refused as well,
    // before any points are taken.
    if (entered != 0) return std::unexpected(StoreError::invalid("already entered"));
    CORVALITH_TRY(auto change, change_on(c, id, cost == INT64_MIN ? INT64_MAX : -cost, false));
    if (change.outcome != PointsChange::Outcome::Applied) return change;
    // Records the exact cost so that refund_giveaway_points can return the same amount. It shares
    // the transaction with the deduction, which keeps points from leaving the balance without a
    // held row.
    CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO giveaway_spend(giveaway_id, viewer_id, amount, at) VALUES (?1, ?2, ?3, ?4)",
                  {giveaway_id, id, cost, base::now_unix_ms()}));
    return change;
  });
}

StoreResult<std::uint64_t> refund_giveaway_points(Database& db, std::optional<std::string_view> giveaway_id) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::uint64_t> {
    // A missing id is bound as NULL, which makes the first condition true for every row. The rows
    // are collected before the loop because the loop deletes from the same table.
    CORVALITH_TRY(auto rows, query_rows(c,
                              "SELECT giveaway_id, viewer_id, amount FROM giveaway_spend WHERE ?1 IS NULL OR "
                              "giveaway_id = ?1",
                              {giveaway_id}, [](const Row& r) -> StoreResult<GiveawaySpend> {
                                GiveawaySpend s;
                                CORVALITH_TRY(s.giveaway_id, r.text(0));
                                CORVALITH_TRY(s.viewer_id, r.i64(1));
                                CORVALITH_TRY(s.amount, r.i64(2));
                                return s;
                              }));
    std::uint64_t refunded = 0;
    for (const auto& row : rows) {
      CORVALITH_TRY(auto change, change_on(c, row.viewer_id, row.amount, true));
      // A refund the balance can't take stays held rather than being lost.
      if (change.outcome != PointsChange::Outcome::Applied) continue;
      // Removing the row together with the credit keeps a later refund from paying it again.
      CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM giveaway_spend WHERE giveaway_id = ?1 AND viewer_id = ?2",
                    {row.giveaway_id, row.viewer_id}));
      ++refunded;
    }
    return refunded;
  });
}

// Ends the hold without crediting anyone, so the fees are spent for good and a later refund finds
// nothing for this giveaway. Having no held rows is not an error.
StoreStatus settle_giveaway_points(Database& db, std::string_view giveaway_id) {
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM giveaway_spend WHERE giveaway_id = ?1", {giveaway_id}));
    return {};
  });
}

}  // namespace corvalith::store
