/*
 * Works out how many units one event adds to a goal, changing neither of them. Origin and time are
 * checked first, then the goal's kind decides which payloads count and what is read from them.
 */
#include "core/labels/goal_progress.hpp"

#include <algorithm>
#include <limits>

#include "base/text/ascii.hpp"

namespace corvalith::core {

namespace {

// No conversion takes place: another currency adds 0, and so does a negative amount.
std::int64_t money_towards(const Goal& goal, const Money& m) {
  if (!goal.currency || !base::eq_ignore_ascii_case(m.currency, *goal.currency)) return 0;
  return std::max<std::int64_t>(0, m.minor);
}

}  // namespace

std::int64_t goal_progress_amount(const Goal& goal, const Event& event) {
  if (event.origin != EventOrigin::Live) return 0;
  // The start is included and the end is not, so with 1,000 to 2,000 an event at 1,000 counts and
  // one at 2,000 does not.
  if (event.occurred_at < goal.starts_at) return 0;
  if (goal.ends_at && event.occurred_at >= *goal.ends_at) return 0;
  const EventKind& k = event.kind;
  switch (goal.kind) {
    case GoalKind::Follows: return std::holds_alternative<kind::Follow>(k) ? 1 : 0;
    case GoalKind::Subs:
      // Gifted subscriptions add 0 because their batch already adds its count; otherwise a gift of
      // 5 could count as 10.
      if (const auto* s = std::get_if<kind::Subscription>(&k)) return s->gifted_by ? 0 : 1;
      if (const auto* g = std::get_if<kind::GiftBatch>(&k)) return g->count;
      return 0;
    case GoalKind::Tips:
      if (const auto* m = std::get_if<kind::PaidMessage>(&k)) return money_towards(goal, m->money);
      if (const auto* t = std::get_if<kind::Tip>(&k)) {
        return t->status == TipStatus::Captured ? money_towards(goal, t->money) : 0;
      }
      return 0;
    case GoalKind::Bits:
      if (const auto* g = std::get_if<kind::PlatformGift>(&k)) {
        // Capped before the cast, since an unsigned amount above the signed maximum would turn
        // negative.
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(g->value.amount, std::numeric_limits<std::int64_t>::max()));
      }
      return 0;
    case GoalKind::Custom: return 0;
  }
  return 0;
}

}  // namespace corvalith::core
