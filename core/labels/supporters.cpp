/*
 * Builds summaries from a list of events: a supporter summary, a credits roll, the values for a
 * thank-you text, and label stats. The summary and the credits go over the events twice, first to
 * collect the ids that reversals name, because a reversal can stand after the payment it cancels.
 * The summary then merges entries by platform and name, caps its lists and draws the list of names
 * from what is left.
 */
#include "core/labels/supporters.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace {

// Sticks at the largest value on overflow, where plain unsigned addition would wrap round to a
// small total.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

std::uint32_t saturating_add32(std::uint32_t a, std::uint32_t b) {
  std::uint32_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint32_t>::max() : r;
}

// Gives null when there is no such entry. The pointer leads into the list, so a push_back may
// invalidate it.
template <class List>
auto* find_entry(List& list, Platform platform, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.platform == platform && e.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// Adds to the overall total and to the giver's entry. Anonymous givers on one platform share a
// single entry, and an entry first made for bits takes the money too.
void add_money(SupporterSummary& s, Platform platform, const Actor& actor, const Money& money) {
  add_currency_total(s.money, money);
  const std::string name = actor.anonymous ? std::string("Anonymous") : actor.display_name;
  if (auto* e = find_entry(s.supporters, platform, name)) {
    add_currency_total(e->money, money);
  } else {
    s.supporters.push_back({name, platform, {{money.currency, money.minor}}, 0});
  }
}

template <class List>
void cap(List& list) {
  // The check matters: resize on a shorter list would fill it up with empty entries.
  if (list.size() > kSupporterListCap) list.resize(kSupporterListCap);
}

}  // namespace

SupporterSummary collect_supporters(std::span<const Event> events, std::int64_t started_at, std::int64_t ended_at,
                                    const std::optional<SavedPeriodStats>& saved) {
  std::set<std::string> reversed;
  for (const Event& e : events) {
    if (const auto* r = std::get_if<kind::Reversal>(&e.kind)) reversed.insert(r->original_source_id);
  }
  // An event without a source id cannot be named by a reversal, so it always counts.
  const auto is_reversed = [&](const Event& e) { return e.source_id && reversed.contains(*e.source_id); };

  SupporterSummary s;
  s.started_at = started_at;
  s.ended_at = ended_at;
  // Someone who follows twice on one platform counts once; the same name on two platforms counts
  // twice.
  std::set<std::pair<Platform, std::string>> followed;
  for (const Event& e : events) {
    if (e.origin != EventOrigin::Live) continue;
    const EventKind& k = e.kind;
    if (const auto* f = std::get_if<kind::Follow>(&k)) {
      if (followed.emplace(e.platform, f->actor.display_name).second) {
        s.followers.push_back({f->actor.display_name, e.platform});
        ++s.counters.new_followers;
      }
    } else if (const auto* r = std::get_if<kind::Raid>(&k)) {
      s.raiders.push_back({r->from.display_name, r->viewers, e.platform});
    } else if (const auto* sub = std::get_if<kind::Subscription>(&k)) {
      // Gifted subs are counted through their batch: a batch of 5 whose subs also arrive one by
      // one adds 5, not 10.
      if (sub->gifted_by) continue;
      ++s.counters.subscriptions;
      if (auto* entry = find_entry(s.subscribers, e.platform, sub->actor.display_name)) {
        // Keeping the larger number means a lower month count arriving later does not set the
        // entry back.
        entry->months = std::max(entry->months, sub->months);
      } else {
        s.subscribers.push_back({sub->actor.display_name, e.platform, sub->months, 0});
      }
    } else if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
      s.counters.subscriptions = saturating_add(s.counters.subscriptions, g->count);
      if (auto* entry = find_entry(s.subscribers, e.platform, g->gifter.display_name)) {
        entry->gifts = saturating_add32(entry->gifts, g->count);
      } else {
        s.subscribers.push_back({g->gifter.display_name, e.platform, 0, g->count});
      }
    } else if (const auto* p = std::get_if<kind::PlatformGift>(&k)) {
      // Gifts in other units are left out, as their amounts cannot be added to bits.
      if (p->value.unit.kind != ValueUnit::Kind::Bits) continue;
      s.counters.bits = saturating_add(s.counters.bits, p->value.amount);
      if (auto* entry = find_entry(s.supporters, e.platform, p->actor.display_name)) {
        entry->bits = saturating_add(entry->bits, p->value.amount);
      } else {
        s.supporters.push_back({p->actor.display_name, e.platform, {}, p->value.amount});
      }
    } else if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
      if (!is_reversed(e)) add_money(s, e.platform, m->actor, m->money);
    } else if (const auto* t = std::get_if<kind::Tip>(&k)) {
      // A tip must also be captured, a condition that paid messages do not have.
      if (t->status == TipStatus::Captured && !is_reversed(e)) add_money(s, e.platform, t->actor, t->money);
    }
  }
  // Capping keeps the entries seen first, not the biggest. Counters and money were added up before
  // it, so they still cover everyone.
  cap(s.followers);
  cap(s.subscribers);
  cap(s.supporters);
  cap(s.raiders);

  std::vector<std::string> seen;
  // Names that differ only in ASCII case are one name, and the first spelling stays: after "Ann",
  // "ann" is passed over.
  const auto take = [&](const std::string& name) {
    if (s.names.size() >= kSupporterListCap || name == "Anonymous") return;
    for (const auto& n : seen) {
      if (base::eq_ignore_ascii_case(n, name)) return;
    }
    seen.push_back(name);
    s.names.push_back(name);
  };
  // The order decides who gets a place when the names reach the cap: subscribers, then supporters,
  // raiders and followers.
  for (const auto& e : s.subscribers) take(e.name);
  for (const auto& e : s.supporters) take(e.name);
  for (const auto& e : s.raiders) take(e.name);
  for (const auto& e : s.followers) take(e.name);

  // Saved totals replace the ones added up here, while the lists still come from the events.
  if (saved) {
    s.money = saved->money;
    s.counters = saved->counters;
  }
  return s;
}

CreditsRoll build_credits(std::span<const Event> events, std::optional<std::int64_t> since) {
  // Ids are matched together with their platform here, so equal ids on two platforms do not cancel
  // each other's events.
  std::set<std::pair<Platform, std::string>> reversed;
  for (const Event& e : events) {
    if (const auto* r = std::get_if<kind::Reversal>(&e.kind)) reversed.emplace(e.platform, r->original_source_id);
  }
  CreditsRoll roll;
  roll.started_at = since;
  for (const Event& e : events) {
    if (e.source_id && reversed.contains({e.platform, *e.source_id})) continue;
    // An event at exactly `since` is kept. Reversals were collected without this limit.
    if (since && e.occurred_at < *since) continue;
    credit_event(roll, e);
  }
  return roll;
}

// Gives nothing for a name of whitespace alone, and for an anonymous actor unless the caller
// allows it.
std::optional<std::string> credit_name(const Actor& actor, bool allow_anonymous) {
  if (actor.anonymous) return allow_anonymous ? std::optional<std::string>("Anonymous") : std::nullopt;
  const std::string_view name = base::trim(actor.display_name);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

TemplateValues thanks_vars(std::span<const std::string> names, std::uint64_t follows, std::uint64_t subs,
                           std::int64_t duration_ms) {
  std::string thanks;
  if (names.empty()) {
    thanks = "everyone who stopped by";
  } else if (names.size() == 1) {
    thanks = names[0];
  } else {
    const std::size_t listed = std::min<std::size_t>(names.size(), 8);
    // Up to eight names, the last one follows "and": three give "A, B and C". With ten, eight are
    // joined by commas and " and 2 more" follows.
    const std::size_t before_and = names.size() > 8 ? listed : listed - 1;
    for (std::size_t i = 0; i < before_and; ++i) thanks += (i ? ", " : "") + names[i];
    thanks += names.size() > 8 ? fmt::format(" and {} more", names.size() - 8) : " and " + names[listed - 1];
  }
  return {{"thanks", thanks},
          {"follows", std::to_string(follows)},
          {"subs", std::to_string(subs)},
          {"duration", format_duration_words(duration_ms)}};
}

// Tallies from nothing in the order given, through the same call that tally_label_event makes for
// the session; an empty list leaves the stats at their defaults.
LabelStats session_stats_from_events(std::span<const Event> events) {
  LabelStats stats;
  for (const Event& e : events) tally_event_into_stats(stats, e);
  return stats;
}

}  // namespace corvalith::core
