/*
 * Tests conditions against an event and uses the results to choose a look. A visitor answers for
 * each condition type, and the combining types call back into condition_matches, so conditions
 * nest. The choice gathers the conditional looks that match, keeps those of the highest priority
 * and draws among them by weight, turning to an unconditional look only when nothing matched. The
 * caller owns the random state, so the same state and input give the same look.
 */
#include "core/alerts/choice/variation_choice.hpp"

#include <optional>
#include <string>

#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "core/alerts/choice/event_measures.hpp"

namespace corvalith::core {

namespace {

std::uint8_t tier_rank(const Tier& t) {
  // The rank follows the position in the variant, so reordering the alternatives of Tier would
  // change what the tier conditions match.
  switch (t.index()) {
    case 2: return 2;  // tier2
    case 3: return 3;  // tier3
    default: return 1;  // prime, tier1 and named levels
  }
}

std::optional<std::uint8_t> event_tier(const Event& e) {
  if (const auto* s = std::get_if<kind::Subscription>(&e.kind)) return tier_rank(s->tier);
  if (const auto* g = std::get_if<kind::GiftBatch>(&e.kind)) return tier_rank(g->tier);
  return std::nullopt;
}

// The message of the kinds that carry one; none when absent.
struct MessageOf {
  std::optional<std::string_view> operator()(const kind::Subscription& s) const {
    if (s.message) return s.message->text;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const kind::PlatformGift& g) const {
    if (g.message) return g.message->text;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const kind::PaidMessage& p) const {
    if (p.content) return p.content->text;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const kind::Tip& t) const {
    if (t.message) return *t.message;
    return std::nullopt;
  }
  std::optional<std::string_view> operator()(const kind::RewardRedemption& r) const {
    if (r.input) return *r.input;
    return std::nullopt;
  }
  // A named overload beats this one when it fits. A kind that gains a message needs its own
  // overload, or it lands here and counts as having none.
  std::optional<std::string_view> operator()(const auto&) const { return std::nullopt; }
};

// The view points into the event's own text, so the event must outlive it.
std::optional<std::string_view> event_message(const Event& e) {
  return std::visit(MessageOf{}, static_cast<const EventKind::variant&>(e.kind));
}

struct Matches {
  const Event& e;

  bool operator()(const condition::AmountAtLeast& c) const {
    const auto amount = event_amount(e, c.currency ? std::optional<std::string_view>(*c.currency) : std::nullopt);
    return amount && *amount >= c.value;  // NaN on either side never matches
  }
  bool operator()(const condition::AmountBelow& c) const {
    const auto amount = event_amount(e, c.currency ? std::optional<std::string_view>(*c.currency) : std::nullopt);
    return amount && *amount < c.value;
  }
  bool operator()(const condition::TierAtLeast& c) const {
    const auto t = event_tier(e);
    // An event without a tier fails even a minimum of 1.
    return t && *t >= c.tier;
  }
  bool operator()(const condition::TierIs& c) const {
    const auto t = event_tier(e);
    return t && *t == c.tier;
  }
  bool operator()(const condition::MonthsAtLeast& c) const {
    const auto* s = std::get_if<kind::Subscription>(&e.kind);
    return s != nullptr && s->months >= c.months;
  }
  bool operator()(const condition::PlatformIs& c) const { return e.platform == c.platform; }
  bool operator()(const condition::IsGifted&) const {
    if (const auto* s = std::get_if<kind::Subscription>(&e.kind)) return s->gifted_by.has_value();
    // A gift batch counts as gifted as a whole; for a subscription it depends on whether a giver
    // is recorded.
    return std::holds_alternative<kind::GiftBatch>(e.kind);
  }
  bool operator()(const condition::HasMessage&) const {
    const auto m = event_message(e);
    // A message of nothing but whitespace counts as no message.
    return m && !base::trim(*m).empty();
  }
  bool operator()(const condition::MessageContains& c) const {
    const std::string needle = base::to_lower(c.text);
    // find would locate an empty needle at position 0 and so match any message.
    if (needle.empty()) return false;
    const auto m = event_message(e);
    return m && base::to_lower(*m).find(needle) != std::string::npos;
  }
  // With an empty list this holds, while the Any below does not.
  bool operator()(const condition::All& c) const {
    for (const auto& m : c.of) {
      if (!condition_matches(m, e)) return false;
    }
    return true;
  }
  bool operator()(const condition::Any& c) const {
    for (const auto& m : c.of) {
      if (condition_matches(m, e)) return true;
    }
    return false;
  }
};

}  // namespace

bool condition_matches(const Condition& c, const Event& e) {
  return std::visit(Matches{e}, static_cast<const Condition::variant&>(c));
}

std::uint64_t splitmix64_next(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

const Variation* pick_variation(std::span<const Variation> variations, const Event& e, std::uint64_t& random_state) {
  std::vector<const Variation*> candidates;
  for (const auto& v : variations) {
    if (v.condition && condition_matches(*v.condition, e)) candidates.push_back(&v);
  }
  if (candidates.empty()) {
    // The first look without a condition wins, so a second one further down is not reached;
    // priority and weight play no part here.
    for (const auto& v : variations) {
      if (!v.condition) return &v;
    }
    return nullptr;
  }
  std::int32_t top = candidates.front()->priority;
  for (const auto* v : candidates) top = std::max(top, v->priority);
  // The survivors keep their list order, which the draw below depends on.
  std::erase_if(candidates, [&](const Variation* v) { return v->priority != top; });
  if (candidates.size() == 1) return candidates.front();

  // One step serves either way of drawing, so a draw moves the caller's state by exactly one.
  const std::uint64_t z = splitmix64_next(random_state);
  std::uint64_t total = 0;
  for (const auto* v : candidates) total += v->weight;  // 32-bit weights: no list in memory overflows 64 bits
  // With all weights zero each candidate gets an equal share, and the modulo by total is avoided.
  if (total == 0) return candidates[z % candidates.size()];
  std::uint64_t r = z % total;
  // With weights 3 and 1, r runs from 0 to 3: 0 to 2 pick the first, and 3 is reduced to 0 and
  // picks the second. A weight of zero cannot win, as it is never above r.
  for (const auto* v : candidates) {
    if (v->weight > r) return v;
    r -= v->weight;
  }
  // Not reached in practice: r is below the total, so the loop finds a look first.
  return candidates.back();
}

// It has no condition set here, which makes it the fallback look of its rule.
Variation default_variation(std::string_view id, std::string_view title) {
  Variation v;
  v.id = std::string(id);
  v.name = "Default";
  v.title = std::string(title);
  v.body = "{message}";
  v.volume = 70;
  v.duration_ms = 7000;
  v.layout = "stack";
  v.anim = kVariationDefaultAnim;
  v.weight = 1;
  v.priority = 0;
  return v;
}

}  // namespace corvalith::core
