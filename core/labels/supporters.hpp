// Looking back over a period's stored events to thank the people in it: the
// supporter summary of the recap and the insight views, the end-credits
// record, the name a person is credited under, and the recap message's
// values. Only live events count; refunded ones are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/labels/credits.hpp"
#include "core/model/currency.hpp"
#include "core/model/event.hpp"
#include "core/labels/label_stats.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

inline constexpr std::size_t kSupporterListCap = 200;

struct SupporterFollower {
  std::string name;
  Platform platform = Platform::Twitch;
  bool operator==(const SupporterFollower&) const = default;
};

struct SupporterSub {
  std::string name;
  Platform platform = Platform::Twitch;
  std::uint32_t months = 0;
  std::uint32_t gifts = 0;
  bool operator==(const SupporterSub&) const = default;
};

struct SupporterMoney {
  std::string name;  // "Anonymous" for hidden givers
  Platform platform = Platform::Twitch;
  CurrencyTotals money;
  std::uint64_t bits = 0;
  bool operator==(const SupporterMoney&) const = default;
};

struct SupporterRaider {
  std::string name;
  std::uint32_t viewers = 0;
  Platform platform = Platform::Twitch;
  bool operator==(const SupporterRaider&) const = default;
};

struct SupporterCounters {
  std::uint64_t new_followers = 0;
  std::uint64_t subscriptions = 0;  // ungifted subscriptions and every gift
  std::uint64_t bits = 0;
  bool operator==(const SupporterCounters&) const = default;
};

// Totals kept while live, which stand in for those rebuilt from the events.
struct SavedPeriodStats {
  CurrencyTotals money;
  SupporterCounters counters;
};

struct SupporterSummary {
  std::int64_t started_at = 0;  // the period, as the caller gave it
  std::int64_t ended_at = 0;
  std::vector<SupporterFollower> followers;
  std::vector<SupporterSub> subscribers;  // subscribers and gifters
  std::vector<SupporterMoney> supporters;
  std::vector<SupporterRaider> raiders;
  std::vector<std::string> names;  // for thanking: no "Anonymous", no repeats
  CurrencyTotals money;
  SupporterCounters counters;
  bool operator==(const SupporterSummary&) const = default;
};

SupporterSummary collect_supporters(std::span<const Event> events, std::int64_t started_at, std::int64_t ended_at,
                                    const std::optional<SavedPeriodStats>& saved);

// The end credits over the events since `since` (all when none).
CreditsRoll build_credits(std::span<const Event> events, std::optional<std::int64_t> since);

// The trimmed display name; for a hidden giver "Anonymous" when hidden
// givers may be listed, else none.
std::optional<std::string> credit_name(const Actor& actor, bool allow_anonymous);

// "thanks", "follows", "subs" and "duration" for the recap message.
TemplateValues thanks_vars(std::span<const std::string> names, std::uint64_t follows, std::uint64_t subs,
                           std::int64_t duration_ms);

// The session's statistics rebuilt from its stored events.
LabelStats session_stats_from_events(std::span<const Event> events);

}  // namespace corvalith::core
