#include "engine/events/stream_tally.hpp"

#include <cstdint>
#include <limits>
#include <variant>

#include "core/labels/credits.hpp"
#include "engine/bus/credits_frames.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

namespace {

const core::Money* taken_money(const core::Event& event) {
  if (const auto* t = std::get_if<core::EventKind::Tip>(&event.kind)) {
    return t->status == core::TipStatus::Captured ? &t->money : nullptr;
  }
  if (const auto* m = std::get_if<core::EventKind::PaidMessage>(&event.kind)) return &m->money;
  return nullptr;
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
  if (std::holds_alternative<k::Follow>(event.kind)) add_counted(run.follows, 1);
  if (const auto* sub = std::get_if<k::Subscription>(&event.kind); sub && !sub->gifted_by) add_counted(run.subs, 1);
  if (const auto* batch = std::get_if<k::GiftBatch>(&event.kind)) add_counted(run.subs, batch->count);
  if (const auto* gift = std::get_if<k::PlatformGift>(&event.kind);
      gift && gift->value.unit.kind == core::ValueUnit::Kind::Bits) {
    add_counted(run.bits, gift->value.amount);
  }
  if (std::holds_alternative<k::ChatMessage>(event.kind)) add_counted(run.chat_lines[event.platform], 1);
}

}  // namespace

void tally_stream_credits(Engine& engine, const core::Event& event) {
  const bool changed = engine.settings().update([&](SettingsState& s) {
    if (const core::Money* money = taken_money(event)) add_money(s.stream, *money);
    count_session(s.stream, event);
    return core::credit_event(s.stream.credits, event);
  });
  if (changed) publish_credits(engine);
}

}  // namespace corvalith::engine
