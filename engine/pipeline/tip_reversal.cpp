/*
 * Undoes a payment in stages, each working from what the store job answers: the goals it changed
 * and, if there is one, the original event. The goals are copied into the settings and published
 * first, then the event's money comes off the stream's totals and credits, and the notice goes out
 * last. A failed job ends everything before the settings are touched; a missing event ends it
 * after the goals, with no notice.
 */
#include "engine/bus/notice.hpp"
#include "engine/pipeline/tip_reversal.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "base/log.hpp"
#include "core/labels/credits.hpp"
#include "engine/bus/credits_frames.hpp"
#include "engine/bus/frames.hpp"
#include "engine/goals/goal_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/audience/event_log_jobs.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};

struct Payment {
  core::Platform platform = core::Platform::Tips;
  // Borrowed from the event, so a Payment must not outlive it. In reverse_tip the event sits in
  // `reversed`, which lives until the coroutine ends.
  const core::Actor* actor = nullptr;
  core::Money money;
};

std::optional<Payment> payment_of(const core::Event& event) {
  if (const auto* t = std::get_if<core::EventKind::Tip>(&event.kind)) return Payment{event.platform, &t->actor, t->money};
  if (const auto* m = std::get_if<core::EventKind::PaidMessage>(&event.kind)) {
    return Payment{event.platform, &m->actor, m->money};
  }
  return std::nullopt;
}

// Lowered by `amount`, never below 0 and never past the 64-bit limits.
std::int64_t lowered(std::int64_t total, std::int64_t amount) {
  std::int64_t out = 0;
  // Subtracting a positive amount can only overflow downwards, so the lowest limit is put in and
  // the last line turns it into 0. A negative amount can only overflow upwards and stays at the
  // highest limit. Without overflow, 300 less 500 gives -200, answered as 0.
  if (__builtin_sub_overflow(total, amount, &out)) {
    out = amount > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return std::max<std::int64_t>(out, 0);
}

}  // namespace

std::string_view reversal_reason_text(core::ReversalReason reason) {
  switch (reason) {
    case core::ReversalReason::Chargeback: return "A chargeback";
    case core::ReversalReason::Cancelled: return "A cancelled payment";
    case core::ReversalReason::Refund: break;
  }
  return "A refund";
}

async::Task<void> reverse_tip(EngineRef engine, std::string original_source_id, core::Platform platform,
                              core::ReversalReason reason) {
  auto reversing = reverse_goal_contributions_job(*engine, platform, original_source_id);
  auto reversed = co_await std::move(reversing);
  if (!reversed) {
    base::log_error(kLog, "couldn't reverse goal contributions err={}", to_text(reversed.error()));
    co_return;
  }

  const bool goals_changed = !reversed->goals.empty();
  if (goals_changed) {
    engine->settings().update([&](SettingsState& s) {
      for (const core::Goal& back : reversed->goals) {
        for (core::Goal& g : s.goals) {
          // Goals are matched by id, so one that is no longer in the settings is not added again.
          if (g.id == back.id) g = back;
        }
      }
    });
    publish_goals(*engine, engine->bus().take_seq());
  }

  if (!reversed->event) co_return;
  const core::Event& paid = *reversed->event;
  if (const std::optional<Payment> payment = payment_of(paid)) {
    const bool credits_changed = engine->settings().update([&](SettingsState& s) {
      StreamRun& run = s.stream;
      // Only a run in progress has its start compared: when none is, this is false however old the
      // payment is.
      const bool before_stream = run.in_progress && paid.occurred_at < run.started_at;
      if (before_stream || run.source_ids.contains(original_source_id)) return false;
      for (auto& [currency, amount] : run.money_totals) {
        if (currency == payment->money.currency) amount = lowered(amount, payment->money.minor);
      }
      // The totals above are lowered for events of every origin, the credits only for Live ones.
      // False here therefore means that no credits frame is needed, not that the run is unchanged.
      if (paid.origin != core::EventOrigin::Live) return false;
      return core::credit_reversal(run.credits, payment->platform, *payment->actor, payment->money);
    });
    if (credits_changed) publish_credits(*engine);
  }

  Notice notice{.message = fmt::format("{} took a tip back", reversal_reason_text(reason)),
                .key = "tip-reversal",
                .level = NoticeLevel::Warn};
  if (goals_changed) notice.detail = "Your goals were updated.";
  publish_notice(*engine, std::move(notice));
}

}  // namespace corvalith::engine
