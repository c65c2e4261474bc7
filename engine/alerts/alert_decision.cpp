/*
 * Takes one event through its stages in a fixed order and awaits each before the next. Live events
 * do their bookkeeping first; then one snapshot of the settings feeds the rule pick, the rendering
 * and the speech. The TTS decision in that snapshot is the shared state: panic mode or the design
 * can turn it into a skip, and the later speak and hold steps act on what is left. Failed goal
 * counts and loyalty payments are logged where they happen, so the remaining stages still run.
 */
#include "engine/alerts/alert_decision.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "core/alerts/playing/alert_render.hpp"
#include "core/alerts/choice/alert_select.hpp"
#include "core/alerts/choice/event_measures.hpp"
#include "core/audience/loyalty_bonus.hpp"
#include "core/labels/goal_progress.hpp"
#include "core/model/money.hpp"
#include "core/speech/speech_text.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/alerts/held_speech.hpp"
#include "engine/goals/goal_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/events/stream_tally.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/events/event_intake_job.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/ids.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/audience/loyalty.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};
constexpr base::LogTarget kLoyaltyLog{"corvalith_engine::loyalty"};

// Each pick draws from the clock mixed with a counter, so two picks in one
// nanosecond still differ.
std::uint64_t next_pick_seed() {
  // The step added below is odd, so the counter runs through all 64-bit values before one repeats.
  static std::atomic<std::uint64_t> counter{0x2545F4914F6CDD1DULL};
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A clock set before 1970 counts as 0, which leaves the counter alone to vary the seed.
  const std::uint64_t now = ns > 0 ? static_cast<std::uint64_t>(ns) : 0;
  // fetch_add hands each caller a different value, so equal clock readings still give different
  // seeds. Relaxed order is enough because no other data depends on the counter.
  return now ^ counter.fetch_add(0x9E3779B97F4A7C15ULL, std::memory_order_relaxed);
}

// Events without a source id are keyed by their own id, so goal contributions have a key in either
// case.
std::string source_key(const core::Event& event) { return event.source_id.value_or(event.id); }

const core::EventKind::Tip* as_tip(const core::Event& event) { return std::get_if<core::EventKind::Tip>(&event.kind); }

// Works on a copy of the goals, because the settings may change while a store call is awaited. A
// goal that fails to count is logged and skipped, and the others still count.
async::Task<void> count_goals(EngineRef engine, const core::Event& event) {
  const std::vector<core::Goal> goals = engine->settings().read([](const SettingsState& s) { return s.goals; });
  bool changed = false;
  for (const core::Goal& goal : goals) {
    const std::int64_t amount = core::goal_progress_amount(goal, event);
    if (amount == 0) continue;
    // The job gets its own copies of the ids and the amount, so it doesn't refer back to the goal
    // or the event.
    auto counting = run_blocking(*engine, [id = goal.id, platform = event.platform, key = source_key(event),
                                             amount](store::Database& db) {
      return store::record_goal_contribution(db, id, platform, key, amount);
    });
    auto counted = co_await std::move(counting);
    if (!counted) {
      base::log_error(kLog, "couldn't count a goal err={}", to_text(counted.error()));
      continue;
    }
    // An empty result is no error: there is no updated goal to copy into the settings, so nothing
    // is published for it.
    if (!*counted) continue;
    engine->settings().update([&](SettingsState& s) {
      // Replaces the goal by id rather than by position: the list may have changed during the
      // await, and a goal removed meanwhile isn't added back.
      for (auto& g : s.goals) {
        if (g.id == (*counted)->id) g = **counted;
      }
    });
    changed = true;
  }
  // One publish after the loop covers all goals that changed; with three changed goals the frames
  // still go out once.
  if (changed) publish_goals(*engine, event.seq);
}

// Stops before touching the store when the settings and the event give no payment. A failed
// payment is only logged and isn't tried again here.
async::Task<void> pay_loyalty_bonus(EngineRef engine, const core::Event& event) {
  const core::LoyaltyConfig config = engine->settings().read([](const SettingsState& s) { return s.loyalty; });
  std::optional<LoyaltyPayment> pay = loyalty_payment(config, event);
  if (!pay) co_return;
  auto paying = run_blocking(*engine, [platform = event.platform, pay = std::move(*pay)](store::Database& db) {
    return store::award_support_bonus(db, platform, pay.source_key, pay.viewer_platform, pay.viewer_id, pay.points);
  });
  auto paid = co_await std::move(paying);
  if (!paid) base::log_warn(kLoyaltyLog, "couldn't pay a loyalty bonus err={}", to_text(paid.error()));
}

// Only paid messages, tips and platform gifts carry an amount; for other kinds the held message
// has none.
std::optional<std::string> held_amount(const core::Event& event) {
  if (const auto* m = std::get_if<core::EventKind::PaidMessage>(&event.kind)) return core::format_money(m->money);
  if (const auto* t = std::get_if<core::EventKind::Tip>(&event.kind)) return core::format_money(t->money);
  if (const auto* g = std::get_if<core::EventKind::PlatformGift>(&event.kind)) {
    return core::format_platform_value(g->value);
  }
  return std::nullopt;
}

// What the decision needs from the settings, copied out in one read so the rules, the test switch
// and the TTS decision belong to the same state.
struct Inputs {
  std::vector<core::AlertRule> rules;
  bool test_alerts = true;
  core::TtsDecision tts;
};

}  // namespace

// Kind names use underscores between words, so a name like "a_b" reads as "a b" in the sentence.
std::string no_rule_reason(const core::Event& event) {
  std::string kind(core::event_kind_name(event.kind));
  std::replace(kind.begin(), kind.end(), '_', ' ');
  return fmt::format("No turned-on alert rule covers {} on {}.", kind, core::platform_label(event.platform));
}

async::Task<void> enqueue_built_alert(EngineRef engine, core::RenderedAlert alert, std::int32_t priority,
                                      bool interrupt) {
  std::optional<std::pair<std::string, std::string>> speech;
  // Copied before the alert is moved into the queue change, after which its fields can't be read
  // here.
  if (alert.tts_text) speech.emplace(alert.alert_id, *alert.tts_text);
  bool muted = false;
  // The change writes `muted` by reference, which holds because this coroutine awaits the change
  // before it goes on or ends. Reading the flag inside the change gives its value at the moment
  // the alert was queued.
  auto change = apply_alert_queue_change(
      *engine, [&muted, alert = std::move(alert), priority, interrupt](core::AlertQueue& q, std::int64_t now) mutable {
        muted = q.muted;
        return core::enqueue_alert(q, std::move(alert), priority, interrupt, now);
      });
  co_await std::move(change);
  // Only after the change has ended, so the woken dispatcher finds the new alert in the queue.
  engine->alerts().wake_dispatcher();
  if (muted || !speech) co_return;
  // Remembering the spoken text for the Studio's captions waits for its owner.
  async::spawn(engine->executor(), "alert speech",
               speak_queued_alert(engine, std::move(speech->first), std::move(speech->second)));
}

// The event is held by reference across the awaits, so the caller must keep it alive until this
// task ends.
async::Task<void> dispatch_event(EngineRef engine, const core::Event& event, bool loyalty_paid) {
  // Test and backfilled events skip this block, so they don't move goals, credits, loyalty or
  // labels.
  if (event.origin == core::EventOrigin::Live) {
    tally_stream_credits(*engine, event);
    auto goals = count_goals(engine, event);
    co_await std::move(goals);
    if (!loyalty_paid) {
      auto loyalty = pay_loyalty_bonus(engine, event);
      co_await std::move(loyalty);
    }
    auto labelling = record_label_event(*engine, event);
    co_await std::move(labelling);
  }

  Inputs in = engine->settings().read([&](const SettingsState& s) {
    Inputs i{s.alert_rules, s.app.test_alerts, core::event_tts_decision(s.tts, s.filter, event)};
    // Replaces a hold as well as a speak, so during a panic no message joins the approval list
    // either.
    if (s.panic_paused_tts) i.tts = core::TtsDecision::Skip{"panic mode paused TTS"};
    return i;
  });

  AlertDecision decision{.event_id = event.id};
  const auto* tip = as_tip(event);
  std::optional<core::SelectedRule> pick;
  // The order of these checks decides which reason is given. A backfilled tip that isn't captured
  // is put down to its payment, while other backfilled events are put down to the reconnect, even
  // if they could otherwise alert.
  if (event.origin == core::EventOrigin::Backfill) {
    decision.reasons.emplace_back(tip && tip->status != core::TipStatus::Captured ? kReasonUnconfirmedPayment
                                                                                   : kReasonReconnect);
  } else if (!core::is_alertable(event)) {
    decision.reasons.emplace_back(tip ? kReasonUnconfirmedPayment : kReasonKind);
  } else if (event.origin == core::EventOrigin::Test && !in.test_alerts) {
    decision.reasons.emplace_back(kReasonTestOff);
  } else {
    std::uint64_t seed = next_pick_seed();
    pick = core::select_alert_rule(in.rules, event, seed);
    if (!pick) decision.reasons.push_back(no_rule_reason(event));
  }

  if (pick) {
    core::RenderedAlert alert = core::render_rule_alert(store::new_ulid(), *pick->rule, *pick->variation, event);
    // A test alert's own design comes first, then the active alert design.
    std::optional<core::Design> design = take_test_design(engine, event);
    // With no active design either, the alert stays as its rule rendered it.
    if (!design) design = engine->settings().read([](const SettingsState& s) { return s.alert_design; });
    if (design) {
      if (auto look = core::select_design_look(*design, event)) {
        core::apply_design_variation(alert, *design, look->key, *look->variation, event);
        const bool reads = core::tts_reads_event(look->variation->look.tts, event);
        // The design can only silence speech, not start it. An earlier skip keeps its own reason,
        // and a hold becomes a skip, so an unread message isn't sent for approval.
        if (!reads && !std::holds_alternative<core::TtsDecision::Skip>(in.tts)) {
          in.tts = core::TtsDecision::Skip{"the alert design doesn't read messages aloud"};
        }
      }
    }
    if (const auto* speak = std::get_if<core::TtsDecision::Speak>(&in.tts)) alert.tts_text = speak->text;
    // Test alerts queue at priority 0 whatever their variation asks for; a variation with priority
    // 5 still gets 0 in a test.
    const std::int32_t priority = event.origin == core::EventOrigin::Test ? 0 : pick->variation->priority;
    auto queueing = enqueue_built_alert(engine, std::move(alert), priority, pick->rule->interrupt);
    co_await std::move(queueing);
    decision.alerted = true;
  }

  // Stands outside the alert branch, so a message can wait for approval whether or not its event
  // alerted. A decision can therefore have `alerted` set and still carry the waiting reason.
  if (const auto* hold = std::get_if<core::TtsDecision::Hold>(&in.tts)) {
    const core::Actor* person = core::event_person(event.kind);
    store::PendingTts item{.id = store::new_ulid(),
                           .event_id = event.id,
                           .text = hold->text,
                           .created_at = engine->clock().now_unix_ms(),
                           .platform = std::string(core::platform_name(event.platform)),
                           .name = person ? std::optional<std::string>(person->display_name) : std::nullopt,
                           .amount = held_amount(event)};
    auto holding = hold_speech_for_approval(engine, std::move(item));
    co_await std::move(holding);
    decision.reasons.emplace_back(kReasonWaitingApproval);
  }

  // Comes last because the stages above still add reasons, and the decision is moved away here.
  engine->decisions().remember(std::move(decision));
}

}  // namespace corvalith::engine
