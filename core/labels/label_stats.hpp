// The tallies behind the stream labels: per window (session, month, all
// time) the follows, subscriptions, bits, raids and tips with each
// supporter's share, and the latest supporter of each kind. Only live events
// count, and a refunded event is taken out whichever of the two came first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/currency.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

struct TipRecord {
  std::string key;   // the supporter key, or "anon:N"
  std::string name;  // "Anonymous" for a hidden sender
  std::string currency;
  std::int64_t amount = 0;  // minor units
  std::optional<std::string> source_id;
  bool anonymous = false;
  bool operator==(const TipRecord&) const = default;
};

struct Supporter {
  std::string name;      // as seen most recently
  CurrencyTotals money;  // per currency, in order of first use
  std::uint64_t subs = 0;  // bought and gifted
  std::uint64_t bits = 0;
  std::uint64_t raids = 0;
  bool operator==(const Supporter&) const = default;
};

// One window's tally; every counter saturates.
struct LabelStats {
  std::vector<TipRecord> tips;  // in arrival order
  std::set<std::string, std::less<>> reversed_ids;
  std::map<std::string, Supporter, std::less<>> supporters;
  std::uint64_t follows = 0;
  std::uint64_t subs = 0;
  std::uint64_t bits = 0;
  std::uint64_t raids = 0;
  std::uint64_t raid_viewers = 0;
  std::uint64_t anonymous_tips = 0;
};

struct RecentTip {
  std::string name;
  std::optional<std::string> source_id;
  std::string currency;
  std::int64_t amount = 0;
  bool operator==(const RecentTip&) const = default;
};

struct LatestGift {
  std::string name;
  std::uint32_t count = 0;
  bool operator==(const LatestGift&) const = default;
};
struct LatestTip {
  std::string name;
  std::string currency;
  std::int64_t amount = 0;
  bool operator==(const LatestTip&) const = default;
};
struct LatestBits {
  std::string name;
  std::uint64_t amount = 0;
  bool operator==(const LatestBits&) const = default;
};
struct LatestRaid {
  std::string name;
  std::uint32_t viewers = 0;
  bool operator==(const LatestRaid&) const = default;
};

inline constexpr std::size_t kRecentTipsKept = 32;

struct LatestValues {
  std::vector<RecentTip> recent_tips;  // oldest first
  std::optional<std::string> latest_follower;
  std::optional<std::string> latest_sub;
  std::optional<LatestGift> latest_gifter;
  std::optional<LatestTip> latest_tip;
  std::optional<LatestBits> latest_bits;
  std::optional<LatestRaid> latest_raid;
  std::set<std::string, std::less<>> reversed_ids;
};

void tally_event_into_stats(LabelStats& stats, const Event& e);
// Takes the tips of one reversed event out, and keeps them out.
void reverse_in_stats(LabelStats& stats, std::string_view source_id);
void track_latest_event(LatestValues& latest, const Event& e);

}  // namespace corvalith::core
