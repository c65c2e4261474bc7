// Loyalty points: one balance per person, never negative and never above
// the cap; once-only support bonuses, watch-time payments, the leaderboard,
// transfers between people, and the giveaway escrow that holds entry fees.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/platform.hpp"
#include "store/db/database.hpp"
#include "store/tables/audience/viewers.hpp"
#include "store/tables/audience/watch_time.hpp"

namespace corvalith::store {

// The viewer's balance on a connection the caller holds; a viewer without a
// balance row fails with the no-rows error, which is not the same as 0 points.
[[nodiscard]] StoreResult<std::int64_t> loyalty_points_of(Connection& c, std::int64_t viewer_id);

struct LeaderboardEntry {
  std::int64_t viewer_id = 0;
  std::string platform;
  std::string user_id;
  std::string login;
  std::string display_name;
  std::int64_t points = 0;
  friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

// The outcome of a signed change; the refusals carry the balance unchanged.
struct PointsChange {
  enum class Outcome : std::uint8_t { Applied, NotEnough, OverCap };
  Outcome outcome = Outcome::Applied;
  std::int64_t balance = 0;  // the new balance when applied, else the current one
  friend bool operator==(const PointsChange&, const PointsChange&) = default;
};

// The change rule: current + delta without wrap-around, refused above the
// cap, refused (or floored at 0) below zero.
PointsChange points_change(std::int64_t current, std::int64_t delta, bool floor_at_zero);

[[nodiscard]] StoreResult<std::int64_t> get_points(Connection& c, std::int64_t viewer_id);
[[nodiscard]] StoreStatus write_balance(Connection& c, std::int64_t viewer_id, std::int64_t points);

[[nodiscard]] StoreResult<std::optional<std::int64_t>> get_identity_points(Database& db, core::Platform platform, std::string_view user_id);
[[nodiscard]] StoreResult<PointsChange> adjust_points(Database& db, core::Platform platform, std::string_view user_id,
                                        std::int64_t delta, bool floor_at_zero);

// A move of points from one person to another, in one transaction: the
// giver's deduction (never below zero) and the receiver's credit (floored at
// zero) both happen, or neither does.
struct PointsTransfer {
  bool done = false;
  PointsChange giver;
  std::optional<PointsChange> receiver;  // evaluated only when the giver had enough
  // When `done` is false nothing was written; the outcomes say which rule refused.
};
[[nodiscard]] StoreResult<PointsTransfer> transfer_points(Database& db, core::Platform from_platform, std::string_view from_user_id,
                                            core::Platform to_platform, std::string_view to_user_id,
                                            std::int64_t amount);

[[nodiscard]] StoreResult<std::optional<std::int64_t>> award_support_bonus(Database& db, core::Platform event_platform,
                                                             std::string_view source_id, core::Platform actor_platform,
                                                             std::string_view actor_user_id, std::uint32_t bonus);
// Inside the caller's transaction.
[[nodiscard]] StoreResult<std::optional<std::int64_t>> award_support_bonus(Connection& c, core::Platform event_platform,
                                                             std::string_view source_id, core::Platform actor_platform,
                                                             std::string_view actor_user_id, std::uint32_t bonus);
[[nodiscard]] StoreResult<std::uint64_t> add_points_to_viewers(Database& db, std::span<const AccountRef> accounts, std::uint32_t points);
[[nodiscard]] StoreResult<std::vector<LeaderboardEntry>> list_leaderboard(Database& db, std::uint32_t limit);

// Giveaway escrow.
struct GiveawaySpend {
  std::string giveaway_id;
  std::int64_t viewer_id = 0;
  std::int64_t amount = 0;
};

[[nodiscard]] StoreResult<PointsChange> spend_giveaway_points(Database& db, std::string_view giveaway_id, core::Platform platform,
                                                std::string_view user_id, std::int64_t cost);
// Gives held points back, all giveaways' without an id. A row whose refund
// would pass the cap stays held; the number of rows refunded.
[[nodiscard]] StoreResult<std::uint64_t> refund_giveaway_points(Database& db, std::optional<std::string_view> giveaway_id);
[[nodiscard]] StoreStatus settle_giveaway_points(Database& db, std::string_view giveaway_id);

}  // namespace corvalith::store
