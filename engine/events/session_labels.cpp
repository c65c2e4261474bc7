/*
 * Folds one platform event at a time into a StreamRun and reads label text back out of it. An
 * event goes to the credits roll first and then to count_session, which picks one branch by the
 * event's kind; captured tips and paid messages share the money branch through taken_money. The
 * state lives in the StreamRun passed in, and nothing here locks it, so a caller that shares a run
 * must hold its lock.
 */
#include "engine/events/session_labels.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "base/text/whitespace.hpp"
#include "core/labels/credits.hpp"

namespace corvalith::engine {

namespace {

using Tip = std::pair<std::string, core::Money>;

// Both pointers point into the event given to taken_money, so a Taken must not outlive that event.
struct Taken {
  const core::Actor* from = nullptr;
  const core::Money* money = nullptr;
};

// A tip counts once its payment is captured; a paid message always.
std::optional<Taken> taken_money(const core::Event& event) {
  if (const auto* t = std::get_if<core::EventKind::Tip>(&event.kind)) {
    if (t->status != core::TipStatus::Captured) return std::nullopt;
    return Taken{&t->actor, &t->money};
  }
  if (const auto* m = std::get_if<core::EventKind::PaidMessage>(&event.kind)) return Taken{&m->actor, &m->money};
  return std::nullopt;
}

std::string shown_name(const core::Actor& actor) {
  return actor.anonymous ? std::string("Anonymous") : std::string(base::trim(actor.display_name));
}

// Amounts in two currencies are never weighed against each other.
void keep_tip(StreamRun& run, const Taken& taken) {
  // The name is fixed as text here, so an anonymous supporter's display name never gets into the
  // run's tips.
  Tip tip{shown_name(*taken.from), *taken.money};
  // Strictly larger, so an equal tip leaves the earlier one on top. With 300 USD on top, 500 EUR
  // changes nothing and 301 USD takes over; the first tip thus sets the currency for the whole
  // run.
  if (!run.top_tip || (run.top_tip->second.currency == tip.second.currency && run.top_tip->second.minor < tip.second.minor)) {
    run.top_tip = tip;
  }
  // Set for any currency. The move must stay last, since the copy into top_tip needs the tip
  // whole.
  run.latest_tip = std::move(tip);
}

void add_money(StreamRun& run, const core::Money& money) {
  for (auto& [currency, amount] : run.money_totals) {
    if (currency != money.currency) continue;
    std::int64_t sum = 0;
    // A sum can only overflow when both parts have the same sign, so the sign of the added amount
    // tells which limit to stop at.
    if (__builtin_add_overflow(amount, money.minor, &sum)) {
      sum = money.minor > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    amount = sum;
    return;
  }
  // A new currency goes to the end, which keeps the totals in the order first taken.
  run.money_totals.emplace_back(money.currency, money.minor);
}

// A count that went round to 0 would tell the stream it had no one.
template <class N>
void add_counted(N& total, std::uint64_t more) {
  // The builtin stores the wrapped result even when it overflows, so the maximum has to be written
  // over it. A 32-bit total one below its limit plus 5 ends at the limit.
  if (__builtin_add_overflow(total, more, &total)) total = std::numeric_limits<N>::max();
}

void count_session(StreamRun& run, const core::Event& event) {
  using k = core::EventKind;
  if (const auto* follow = std::get_if<k::Follow>(&event.kind)) {
    add_counted(run.follows, 1);
    run.latest_follower = shown_name(follow->actor);
  } else if (const auto* sub = std::get_if<k::Subscription>(&event.kind)) {
    if (sub->gifted_by) return;  // the gifter's batch counts it
    add_counted(run.subs, 1);
    run.latest_sub = shown_name(sub->actor);
  } else if (const auto* batch = std::get_if<k::GiftBatch>(&event.kind)) {
    add_counted(run.subs, batch->count);
    run.latest_sub = shown_name(batch->gifter);
  } else if (const auto* gift = std::get_if<k::PlatformGift>(&event.kind)) {
    // Gifts in other units end here uncounted; they don't go on to the money branch.
    if (gift->value.unit.kind == core::ValueUnit::Kind::Bits) add_counted(run.bits, gift->value.amount);
  } else if (std::holds_alternative<k::ChatMessage>(event.kind)) {
    add_counted(run.chat_lines[event.platform], 1);
  } else if (const auto taken = taken_money(event)) {
    add_money(run, *taken->money);
    keep_tip(run, *taken);
  }
}

std::string tip_text(const std::optional<Tip>& tip) {
  if (!tip) return {};
  return tip->first + " " + core::format_money(tip->second);
}

}  // namespace

bool apply_event_to_session_labels(StreamRun& run, const core::Event& event) {
  // The roll's answer is kept apart because the counts move even when it is false: a repeated
  // follow leaves the roll alone but still adds one.
  const bool credits_changed = core::credit_event(run.credits, event);
  count_session(run, event);
  return credits_changed;
}

// Keys must match exactly, case included. On a fresh run the counts read "0" while the names and
// tips read empty.
std::string session_label_value(const StreamRun& run, std::string_view key) {
  if (key == "latest_follower") return run.latest_follower.value_or("");
  if (key == "latest_sub") return run.latest_sub.value_or("");
  if (key == "latest_tip") return tip_text(run.latest_tip);
  if (key == "top_tip_session") return tip_text(run.top_tip);
  if (key == "session_follows") return std::to_string(run.follows);
  if (key == "session_subs") return std::to_string(run.subs);
  return {};
}

}  // namespace corvalith::engine
