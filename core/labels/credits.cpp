/*
 * Collects the people to thank in a stream's credits from its events. credit_event passes a live
 * event to the Credit visitor, whose overloads work out the shown name, find or add that person's
 * entry in a capped list, add the amount and sort the list again where it has a ranking.
 * credit_reversal takes money back from a tipper and drops the entry once nothing is left.
 * Pointers to entries point into the lists' vectors, so each is used up before its list is sorted
 * or grows.
 */
#include "core/labels/credits.hpp"

#include <algorithm>
#include <limits>

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

// In the entry records each member is required; only the roll's own members below may be left out.
CORVALITH_JSON_RECORD_FORM(CreditFollower, "CreditFollower", json::field("name", &CreditFollower::name),
                           json::field("platform", &CreditFollower::platform))
CORVALITH_JSON_RECORD_FORM(CreditSub, "CreditSub", json::field("name", &CreditSub::name),
                           json::field("months", &CreditSub::months), json::field("gifts", &CreditSub::gifts),
                           json::field("platform", &CreditSub::platform))
CORVALITH_JSON_RECORD_FORM(CreditGifter, "CreditGifter", json::field("name", &CreditGifter::name),
                           json::field("gifts", &CreditGifter::gifts), json::field("platform", &CreditGifter::platform))
CORVALITH_JSON_RECORD_FORM(CreditTipper, "CreditTipper", json::field("name", &CreditTipper::name),
                           json::field("amounts", &CreditTipper::amounts), json::field("bits", &CreditTipper::bits),
                           json::field("kicks", &CreditTipper::kicks), json::field("jewels", &CreditTipper::jewels),
                           json::field("platform", &CreditTipper::platform))
CORVALITH_JSON_RECORD_FORM(CreditRaider, "CreditRaider", json::field("name", &CreditRaider::name),
                           json::field("viewers", &CreditRaider::viewers), json::field("platform", &CreditRaider::platform))
CORVALITH_JSON_RECORD_FORM(CreditMod, "CreditMod", json::field("name", &CreditMod::name),
                           json::field("platform", &CreditMod::platform))
CORVALITH_JSON_RECORD_FORM(CreditsRoll, "CreditsRoll", json::field("started_at", &CreditsRoll::started_at, json::kDefault),
                           json::field("followers", &CreditsRoll::followers, json::kDefault),
                           json::field("subs", &CreditsRoll::subs, json::kDefault),
                           json::field("gifters", &CreditsRoll::gifters, json::kDefault),
                           json::field("tippers", &CreditsRoll::tippers, json::kDefault),
                           json::field("raiders", &CreditsRoll::raiders, json::kDefault),
                           json::field("mods", &CreditsRoll::mods, json::kDefault))

namespace {

// Signed overflow needs two operands of the same sign, so the sign of b tells which limit was
// passed. Unsigned types can only reach the maximum: 4294967290 + 10 stays at 4294967295 for 32
// bits.
template <class T>
T add_sat(T a, T b) {
  T out;
  if (__builtin_add_overflow(a, b, &out)) return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  return out;
}

// Callers skip an empty name. With `anonymous_named`, anonymous supporters of one platform share a
// single "Anonymous" entry.
std::string shown_name(const Actor& a, bool anonymous_named) {
  if (a.anonymous) return anonymous_named ? "Anonymous" : "";
  return std::string(base::trim(a.display_name));
}

// The entry of that platform and name (ASCII case ignored), or nothing.
template <class E>
E* find_entry(std::vector<E>& list, Platform p, std::string_view name) {
  for (auto& e : list) {
    if (e.platform == p && base::eq_ignore_ascii_case(e.name, name)) return &e;
  }
  return nullptr;
}

bool by_name(std::string_view a, std::string_view b) { return base::cmp_ignore_ascii_case(a, b) < 0; }

// Largest count first, equal counts by name.
template <class E, class Count>
void sort_by_count(std::vector<E>& list, Count count) {
  std::stable_sort(list.begin(), list.end(), [&](const E& a, const E& b) {
    if (count(a) != count(b)) return count(a) > count(b);
    return by_name(a.name, b.name);
  });
}

// Adds minor units across currencies without conversion, for ranking only: 500 in one and 300 in
// another rank as 800. The wider type keeps a sum of several 64-bit amounts from overflowing.
__int128 money_sum(const CreditTipper& t) {
  __int128 sum = 0;
  for (const auto& m : t.amounts) {
    if (m.minor > 0) sum += m.minor;
  }
  return sum;
}

std::uint64_t units_sum(const CreditTipper& t) { return add_sat(add_sat(t.bits, t.kicks), t.jewels); }

// Units decide only between equal money sums, so a tipper with any positive amount stands above
// one who sent only bits.
void sort_tippers(std::vector<CreditTipper>& list) {
  std::stable_sort(list.begin(), list.end(), [](const CreditTipper& a, const CreditTipper& b) {
    if (money_sum(a) != money_sum(b)) return money_sum(a) > money_sum(b);
    if (units_sum(a) != units_sum(b)) return units_sum(a) > units_sum(b);
    return by_name(a.name, b.name);
  });
}

// Finds the entry, or adds a new one unless the list is full.
template <class E>
E* find_or_add(std::vector<E>& list, Platform p, const std::string& name) {
  // Searching before the cap check lets people already listed collect more even when the list is
  // full.
  if (E* e = find_entry(list, p, name)) return e;
  if (list.size() >= kCreditsListCap) return nullptr;
  // The counts start at zero, so callers add to a new entry just as to an old one.
  E fresh{};
  fresh.name = name;
  fresh.platform = p;
  list.push_back(std::move(fresh));
  return &list.back();
}

CreditTipper* tipper_for(CreditsRoll& roll, Platform p, const Actor& actor) {
  std::string name = shown_name(actor, true);
  if (name.empty()) return nullptr;
  return find_or_add(roll.tippers, p, name);
}

// Keeps one amount per currency, which credit_reversal relies on when it takes the first match.
void add_money(CreditTipper& t, const Money& m) {
  for (auto& a : t.amounts) {
    if (a.currency == m.currency) {
      a.minor = add_sat(a.minor, m.minor);
      return;
    }
  }
  t.amounts.push_back(m);
}

bool credit_money(CreditsRoll& roll, Platform p, const Actor& actor, const Money& money) {
  CreditTipper* t = tipper_for(roll, p, actor);
  if (!t) return false;
  add_money(*t, money);
  // Sorting moves the entries, so `t` may point to someone else from here on.
  sort_tippers(roll.tippers);
  return true;
}

// A result of false means the roll's lists were left as they were.
struct Credit {
  CreditsRoll& roll;
  Platform p;
  bool operator()(const EventKind::ChatMessage& m) const {
    const Actor& a = m.actor;
    // Moderators get onto the roll by chatting; one who writes nothing is not listed.
    if (!has_role(a, role::MODERATOR) || has_role(a, role::BROADCASTER | role::BOT) || a.anonymous) return false;
    std::string name = shown_name(a, false);
    if (name.empty() || find_entry(roll.mods, p, name) || roll.mods.size() >= kCreditsListCap) return false;
    roll.mods.push_back({name, p});
    std::stable_sort(roll.mods.begin(), roll.mods.end(), [](const auto& x, const auto& y) { return by_name(x.name, y.name); });
    return true;
  }
  // Followers stay in order of arrival, and a repeated follow changes nothing.
  bool operator()(const EventKind::Follow& f) const {
    std::string name = shown_name(f.actor, false);
    if (name.empty() || find_entry(roll.followers, p, name) || roll.followers.size() >= kCreditsListCap) return false;
    roll.followers.push_back({name, p});
    return true;
  }
  bool operator()(const EventKind::Raid& r) const {
    std::string name = shown_name(r.from, false);
    if (name.empty()) return false;
    CreditRaider* e = find_or_add(roll.raiders, p, name);
    if (!e) return false;
    // Repeated raids add up: 50 viewers and later 30 give 80.
    e->viewers = add_sat(e->viewers, r.viewers);
    sort_by_count(roll.raiders, [](const CreditRaider& x) { return x.viewers; });
    return true;
  }
  bool operator()(const EventKind::Subscription& s) const {
    // The receiver of a gifted subscription gets no entry; the gifters list is filled from gift
    // batches.
    if (s.gifted_by) return false;
    std::string name = shown_name(s.actor, false);
    if (name.empty()) return false;
    // A subscription reported with 0 months counts as its first.
    std::uint32_t months = std::max<std::uint32_t>(s.months, 1);
    if (CreditSub* e = find_entry(roll.subs, p, name)) {
      // Months only ever rise: with 5 stored, an event saying 3 changes nothing.
      if (months <= e->months) return false;
      e->months = months;
    } else {
      if (roll.subs.size() >= kCreditsListCap) return false;
      roll.subs.push_back({name, months, 0, p});
    }
    sort_by_count(roll.subs, [](const CreditSub& x) { return x.months; });
    return true;
  }
  bool operator()(const EventKind::GiftBatch& g) const {
    // Tested before find_or_add, which would otherwise list a gifter with no gifts.
    if (g.count == 0) return false;
    std::string name = shown_name(g.gifter, true);
    if (name.empty()) return false;
    CreditGifter* e = find_or_add(roll.gifters, p, name);
    if (!e) return false;
    e->gifts = add_sat(e->gifts, g.count);
    sort_by_count(roll.gifters, [](const CreditGifter& x) { return x.gifts; });
    return true;
  }
  bool operator()(const EventKind::PlatformGift& g) const {
    if (g.value.amount == 0) return false;
    CreditTipper* t = tipper_for(roll, p, g.actor);
    if (!t) return false;
    // Each unit keeps its own total; they are added together only for ranking.
    switch (g.value.unit.kind) {
      case ValueUnit::Kind::Bits: t->bits = add_sat(t->bits, g.value.amount); break;
      case ValueUnit::Kind::Kicks: t->kicks = add_sat(t->kicks, g.value.amount); break;
      case ValueUnit::Kind::Jewels: t->jewels = add_sat(t->jewels, g.value.amount); break;
      case ValueUnit::Kind::Other: break;  // the tipper is listed, with nothing to add
    }
    sort_tippers(roll.tippers);
    return true;
  }
  bool operator()(const EventKind::PaidMessage& m) const { return credit_money(roll, p, m.actor, m.money); }
  bool operator()(const EventKind::Tip& t) const {
    // The status is tested first, so a tip that is not captured doesn't even create an entry.
    return t.status == TipStatus::Captured && credit_money(roll, p, t.actor, t.money);
  }
  // Takes each kind without its own overload, so a kind added later compiles and gives no credit
  // until it gets one.
  bool operator()(const auto&) const { return false; }
};

}  // namespace

bool credit_event(CreditsRoll& roll, const Event& event) {
  if (event.origin != EventOrigin::Live) return false;
  // Set by the first live event of any kind, even one that earns no credit; the roll can thus
  // change although the result is false.
  if (!roll.started_at) roll.started_at = event.occurred_at;
  const Platform p = event.platform;
  return std::visit(Credit{roll, p}, static_cast<const EventKind::variant&>(event.kind));
}

bool credit_reversal(CreditsRoll& roll, Platform platform, const Actor& actor, const Money& money) {
  std::string name = shown_name(actor, true);
  if (name.empty()) return false;
  // Looks up without adding: a reversal for someone not listed must not create an entry.
  CreditTipper* t = find_entry(roll.tippers, platform, name);
  if (!t) return false;
  auto it = std::find_if(t->amounts.begin(), t->amounts.end(), [&](const Money& m) { return m.currency == money.currency; });
  if (it == t->amounts.end()) return false;
  // Never goes below zero: taking 500 back from 300 leaves 0.
  if (it->minor < money.minor) {
    it->minor = 0;
  } else if (__builtin_sub_overflow(it->minor, money.minor, &it->minor)) {
    // Reached only with a negative `money`, since the stored amount is at least as large here; the
    // difference can then pass the upper limit.
    it->minor = std::numeric_limits<std::int64_t>::max();
  }
  // Removes used-up amounts so the next test can see an empty list; `it` is no longer valid after
  // this.
  std::erase_if(t->amounts, [](const Money& m) { return m.minor <= 0; });
  // A tipper whose money is all gone stays listed while any bits, kicks or jewels remain.
  if (t->amounts.empty() && t->bits == 0 && t->kicks == 0 && t->jewels == 0) {
    // The index comes from the pointer's offset in the vector; `t` must not be used after the
    // erase.
    roll.tippers.erase(roll.tippers.begin() + (t - roll.tippers.data()));
  }
  // A smaller sum can move the tipper down, so the ranking is made anew.
  sort_tippers(roll.tippers);
  return true;
}

}  // namespace corvalith::core
