#include "engine/events/stream_tally.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/text/whitespace.hpp"
#include "core/labels/credits.hpp"
#include "engine/bus/credits_frames.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

namespace {

struct Taken {
  const core::Actor* from = nullptr;
  const core::Money* money = nullptr;
};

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

void keep_tip(StreamRun& run, const Taken& taken) {
  std::pair<std::string, core::Money> tip{shown_name(*taken.from), *taken.money};
  if (!run.top_tip || (run.top_tip->second.currency == tip.second.currency && run.top_tip->second.minor < tip.second.minor)) {
    run.top_tip = tip;
  }
  run.latest_tip = std::move(tip);
}

void add_money(StreamRun& run, const core::Money& money) {
  for (auto& [currency, amount] : run.money_totals) {
    if (currency != money.currency) continue;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(amount, money.minor, &sum)) {
      sum = money.minor > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    amount = sum;
    return;
  }
  run.money_totals.emplace_back(money.currency, money.minor);
}

template <class N>
void add_counted(N& total, std::uint64_t more) {
  if (__builtin_add_overflow(total, more, &total)) total = std::numeric_limits<N>::max();
}

void count_session(StreamRun& run, const core::Event& event) {
  using k = core::EventKind;
  if (const auto* follow = std::get_if<k::Follow>(&event.kind)) {
    add_counted(run.follows, 1);
    run.latest_follower = shown_name(follow->actor);
  }
  if (const auto* sub = std::get_if<k::Subscription>(&event.kind); sub && !sub->gifted_by) {
    add_counted(run.subs, 1);
    run.latest_sub = shown_name(sub->actor);
  }
  if (const auto* batch = std::get_if<k::GiftBatch>(&event.kind)) {
    add_counted(run.subs, batch->count);
    run.latest_sub = shown_name(batch->gifter);
  }
  if (const auto* gift = std::get_if<k::PlatformGift>(&event.kind);
      gift && gift->value.unit.kind == core::ValueUnit::Kind::Bits) {
    add_counted(run.bits, gift->value.amount);
  }
  if (std::holds_alternative<k::ChatMessage>(event.kind)) add_counted(run.chat_lines[event.platform], 1);
}

}  // namespace

void tally_stream_credits(Engine& engine, const core::Event& event) {
  const bool changed = engine.settings().update([&](SettingsState& s) {
    if (const auto taken = taken_money(event)) {
      add_money(s.stream, *taken->money);
      keep_tip(s.stream, *taken);
    }
    count_session(s.stream, event);
    return core::credit_event(s.stream.credits, event);
  });
  if (changed) publish_credits(engine);
}

}  // namespace corvalith::engine
