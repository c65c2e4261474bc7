/*
 * Turns events into the figures that labels show, in two separate states: LabelStats holds the
 * totals of a window, LatestValues the most recent supporter of each kind. Both entry points drop
 * events that aren't live, then branch on the event's kind. Payments are remembered one by one
 * with their source id, so that a later reversal can find them. Each state also keeps its own set
 * of reversed ids, which turns away a payment that arrives after its reversal.
 */
#include "core/labels/label_stats.hpp"

#include <algorithm>

#include "base/saturating.hpp"
#include "core/model/contributor_key.hpp"

namespace corvalith::core {

namespace {

// On overflow the builtin stores the wrapped sum and returns true, and the counter is then pinned
// to UINT64_MAX.
void add(std::uint64_t& counter, std::uint64_t n) {
  if (__builtin_add_overflow(counter, n, &counter)) counter = UINT64_MAX;
}

bool is_bits(const PlatformValue& v) { return v.unit.kind == ValueUnit::Kind::Bits; }

// Finds the supporter's entry or creates it, and takes over the newest display name each time.
// Callers that must not list anonymous senders have to test for that before the call, as the call
// itself adds the entry.
Supporter& supporter_of(LabelStats& s, const Event& e, const Actor& a) {
  Supporter& sup = s.supporters[contributor_key(e.platform, a)];
  sup.name = a.display_name;
  return sup;
}

// A tip or paid message that counts: captured, at least one minor unit.
struct Payment {
  const Actor* actor = nullptr;
  const Money* money = nullptr;
};

// Puts tips and paid messages into one shape, so both go through the same code. The pointers lead
// into the event and are valid only as long as it is. Pending or refunded tips and amounts below 1
// give nullopt.
std::optional<Payment> payment_of(const Event& e) {
  if (const auto* t = std::get_if<kind::Tip>(&e.kind)) {
    if (t->status != TipStatus::Captured || t->money.minor < 1) return std::nullopt;
    return Payment{&t->actor, &t->money};
  }
  if (const auto* p = std::get_if<kind::PaidMessage>(&e.kind)) {
    if (p->money.minor < 1) return std::nullopt;
    return Payment{&p->actor, &p->money};
  }
  return std::nullopt;
}

// An event without a source id can't be matched with a reversal, so it counts as not reversed.
template <class Set>
bool reversed(const Set& ids, const Event& e) {
  return e.source_id && !ids.empty() && ids.contains(*e.source_id);
}

}  // namespace

void tally_event_into_stats(LabelStats& s, const Event& e) {
  if (!is_live(e)) return;
  if (std::holds_alternative<kind::Follow>(e.kind)) {
    add(s.follows, 1);
  } else if (const auto* r = std::get_if<kind::Raid>(&e.kind)) {
    add(s.raids, 1);
    add(s.raid_viewers, r->viewers);
    add(supporter_of(s, e, r->from).raids, 1);
  } else if (const auto* sub = std::get_if<kind::Subscription>(&e.kind)) {
    if (sub->gifted_by) return;  // the gifter's batch carries it
    add(s.subs, 1);
    if (!sub->actor.anonymous) add(supporter_of(s, e, sub->actor).subs, 1);
  } else if (const auto* g = std::get_if<kind::GiftBatch>(&e.kind)) {
    // The whole batch is counted here; a batch of 5 adds 5, and the single gifted subscriptions
    // add nothing above.
    add(s.subs, g->count);
    if (!g->gifter.anonymous) add(supporter_of(s, e, g->gifter).subs, g->count);
  } else if (const auto* pg = std::get_if<kind::PlatformGift>(&e.kind)) {
    if (!is_bits(pg->value)) return;
    add(s.bits, pg->value.amount);
    if (!pg->actor.anonymous) add(supporter_of(s, e, pg->actor).bits, pg->value.amount);
  } else if (const auto* rev = std::get_if<kind::Reversal>(&e.kind)) {
    reverse_in_stats(s, rev->original_source_id);
  } else if (const auto pay = payment_of(e)) {
    // Has to come before any change to the tally, or a payment whose reversal came first would
    // leave money or an anonymous number behind.
    if (reversed(s.reversed_ids, e)) return;
    const Actor& a = *pay->actor;
    TipRecord rec{"", "", pay->money->currency, pay->money->minor, e.source_id, a.anonymous};
    if (a.anonymous) {
      // Each anonymous tip gets a key of its own, "anon:0", then "anon:1", so that tips from
      // different hidden senders are not summed as one person's. Reversals don't lower the
      // counter, so a removed tip's number isn't given out again.
      rec.key = "anon:" + std::to_string(s.anonymous_tips);
      rec.name = "Anonymous";
      add(s.anonymous_tips, 1);
    } else {
      rec.key = contributor_key(e.platform, a);
      rec.name = a.display_name;
    }
    if (!a.anonymous) add_currency_total(supporter_of(s, e, a).money, *pay->money);
    s.tips.push_back(std::move(rec));
  }
}

void reverse_in_stats(LabelStats& s, std::string_view source_id) {
  // Kept even when no tip matches, since the payment may still be on its way.
  s.reversed_ids.emplace(source_id);
  std::vector<TipRecord> removed;
  std::erase_if(s.tips, [&](TipRecord& t) {
    if (!t.source_id || *t.source_id != source_id) return false;
    removed.push_back(std::move(t));
    return true;
  });
  for (const auto& t : removed) {
    // Anonymous tips never entered the supporters map, so removing the record is enough.
    if (t.anonymous) continue;
    const auto sup = s.supporters.find(t.key);
    if (sup == s.supporters.end()) continue;
    auto& money = sup->second.money;
    const auto entry = std::find_if(money.begin(), money.end(), [&](const CurrencyTotal& c) { return c.currency == t.currency; });
    if (entry == money.end()) continue;
    // With 800 USD in total, reversing 500 leaves 300, while reversing the full 800 removes the
    // currency's entry instead of leaving a zero. The supporter stays in the map even with no
    // money left.
    if (t.amount >= entry->minor) {
      money.erase(entry);
    } else {
      entry->minor = base::sub_saturating(entry->minor, t.amount);
    }
  }
}

void track_latest_event(LatestValues& l, const Event& e) {
  if (!is_live(e)) return;
  if (const auto* f = std::get_if<kind::Follow>(&e.kind)) {
    l.latest_follower = f->actor.display_name;
  } else if (const auto* r = std::get_if<kind::Raid>(&e.kind)) {
    l.latest_raid = LatestRaid{r->from.display_name, r->viewers};
  } else if (const auto* sub = std::get_if<kind::Subscription>(&e.kind)) {
    if (!sub->gifted_by) l.latest_sub = sub->actor.display_name;
  } else if (const auto* g = std::get_if<kind::GiftBatch>(&e.kind)) {
    l.latest_gifter = LatestGift{g->gifter.display_name, g->count};
  } else if (const auto* pg = std::get_if<kind::PlatformGift>(&e.kind)) {
    if (is_bits(pg->value)) l.latest_bits = LatestBits{pg->actor.display_name, pg->value.amount};
  } else if (const auto* rev = std::get_if<kind::Reversal>(&e.kind)) {
    const std::string& id = rev->original_source_id;
    l.reversed_ids.insert(id);
    std::erase_if(l.recent_tips, [&](const RecentTip& t) { return t.source_id && *t.source_id == id; });
    // The newest remaining tip takes over, so reversing an older tip leaves the shown one as it
    // was.
    if (l.recent_tips.empty()) {
      l.latest_tip.reset();
    } else {
      const auto& last = l.recent_tips.back();
      l.latest_tip = LatestTip{last.name, last.currency, last.amount};
    }
  } else if (const auto pay = payment_of(e)) {
    if (reversed(l.reversed_ids, e)) return;
    const std::string name = pay->actor->anonymous ? "Anonymous" : pay->actor->display_name;
    l.recent_tips.push_back(RecentTip{name, e.source_id, pay->money->currency, pay->money->minor});
    // The new tip is added first, so the 33rd pushes out the oldest and 32 remain. A reversal can
    // fall back only on tips still in this list.
    if (l.recent_tips.size() > kRecentTipsKept) l.recent_tips.erase(l.recent_tips.begin());
    l.latest_tip = LatestTip{name, pay->money->currency, pay->money->minor};
  }
}

}  // namespace corvalith::core
