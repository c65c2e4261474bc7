#include "engine/events/stream_tally.hpp"

#include <limits>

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

}  // namespace

void tally_stream_credits(Engine& engine, const core::Event& event) {
  const bool changed = engine.settings().update([&](SettingsState& s) {
    if (const core::Money* money = taken_money(event)) add_money(s.stream, *money);
    return core::credit_event(s.stream.credits, event);
  });
  if (changed) publish_credits(engine);
}

}  // namespace corvalith::engine
