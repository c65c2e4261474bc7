/*
 * Stores one event or a batch inside a write transaction run as a blocking job. event_intake_steps
 * picks the steps, the caller may add a loyalty payment, and take_in_event_on carries them out. A
 * reversed tip or a repeat ends the intake before chat is recorded or loyalty paid. A failed chat
 * or loyalty write is undone in its own savepoint and the event's row stays, whereas a failed log
 * insert fails the event.
 */
#include "engine/events/event_intake_job.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/log.hpp"
#include "engine/jobs/audience/event_log_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/audience/loyalty.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};
constexpr base::LogTarget kLoyaltyLog{"corvalith_engine::loyalty"};

// A reversal is stored as an event of its own, so it is looked up by a source id built from the
// tip's id and each reason in turn.
bool tip_reversed_on(store::Connection& c, const std::string& tip_source_id) {
  for (std::string_view reason : {"refund", "dispute"}) {
    auto found = store::find_event_id_by_source(c, core::Platform::Tips, tip_reversal_source_id(tip_source_id, reason));
    if (!found) return false;
    if (*found) return true;
  }
  return false;
}

// In a savepoint, so a failed record takes back only its own rows.
ChatRecorded record_chat_on(store::Connection& c, const core::Actor& actor) {
  if (!store::execute(c, "SAVEPOINT chat_record")) return {};
  auto recorded = store::record_chat_message(c, actor);
  // ROLLBACK TO undoes the writes but leaves the savepoint open, so a RELEASE has to follow to
  // close it.
  if (!recorded) {
    base::log_debug(kLog, "couldn't record a chat message err={}", store::to_text(recorded.error()));
    (void)c.execute_batch("ROLLBACK TO chat_record; RELEASE chat_record");
    return {};
  }
  if (!store::execute(c, "RELEASE chat_record")) return {};
  return ChatRecorded{*recorded};
}

void pay_loyalty_on(store::Connection& c, const core::Event& event, const LoyaltyPayment& pay) {
  if (!store::execute(c, "SAVEPOINT loyalty_bonus")) return;
  auto paid = store::award_support_bonus(c, event.platform, pay.source_key, pay.viewer_platform, pay.viewer_id, pay.points);
  if (!paid) {
    base::log_warn(kLoyaltyLog, "couldn't pay a loyalty bonus err={}", store::to_text(paid.error()));
    (void)c.execute_batch("ROLLBACK TO loyalty_bonus; RELEASE loyalty_bonus");
    return;
  }
  (void)store::execute(c, "RELEASE loyalty_bonus");
}

}  // namespace

std::optional<LoyaltyPayment> loyalty_payment(const core::LoyaltyConfig& config, const core::Event& event) {
  const core::LoyaltyBonus bonus = core::loyalty_event_bonus(config, event);
  if (!bonus.actor || bonus.points == 0 || !bonus.actor->id || bonus.actor->id->empty()) return std::nullopt;
  // The source id keys the payment, or the event's own id when there is none. Points are capped
  // before the cast, since 4,294,967,296 would otherwise wrap to 0.
  return LoyaltyPayment{event.source_id.value_or(event.id), bonus.actor->platform, *bonus.actor->id,
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(bonus.points, UINT32_MAX))};
}

EventIntakeSteps event_intake_steps(const core::Event& event) {
  EventIntakeSteps steps;
  const bool test = event.origin == core::EventOrigin::Test;
  if (const auto* tip = std::get_if<core::EventKind::Tip>(&event.kind)) {
    // The source id is required because take_in_event_on dereferences it without a check.
    steps.check_tip_reversal = tip->status == core::TipStatus::Captured && !test && event.source_id.has_value();
  }
  steps.log = !test;
  if (const auto* chat = std::get_if<core::EventKind::ChatMessage>(&event.kind)) {
    steps.record_chat = chat->actor.id && !chat->actor.id->empty();
  }
  return steps;
}

store::StoreResult<EventIntake> take_in_event_on(store::Connection& c, const core::Event& event,
                                               const EventIntakeSteps& steps) {
  EventIntake out;
  // Checked before the insert, so a tip whose refund or dispute is already stored leaves no row of
  // its own.
  if (steps.check_tip_reversal && tip_reversed_on(c, *event.source_id)) {
    out.tip_reversed = true;
    return out;
  }
  if (steps.log) {
    auto inserted = store::insert_event(c, event);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    // False means the event was already logged; stopping here keeps a repeat from adding a second
    // chat record or bonus.
    if (!*inserted) {
      out.duplicate = true;
      return out;
    }
  }
  if (steps.record_chat) {
    // std::get throws for other kinds, so record_chat may be set only on a chat message.
    out.chat = record_chat_on(c, std::get<core::EventKind::ChatMessage>(event.kind).actor);
  }
  if (steps.loyalty) {
    pay_loyalty_on(c, event, *steps.loyalty);
    // Set even when the payment failed: it says the step was run, not that points were paid.
    out.loyalty_handled = true;
  }
  return out;
}

async::Task<EngineResult<EventIntake>> take_in_event_job(const Engine& engine, core::Event event, EventIntakeSteps steps) {
  // The lambda owns the event and the steps, so the job borrows nothing from this coroutine.
  auto job = run_blocking(engine, [event = std::move(event), steps](store::Database& db) {
    return db.with_write_transaction([&](store::Connection& c) { return take_in_event_on(c, event, steps); });
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::vector<store::StoreResult<EventIntake>>>> take_in_events_job(
    const Engine& engine, std::vector<EventIntakeRequest> requests) {
  using Answers = std::vector<store::StoreResult<EventIntake>>;
  auto job = run_blocking(engine, [requests = std::move(requests)](store::Database& db) {
    return db.with_write_transaction([&](store::Connection& c) -> store::StoreResult<Answers> {
      Answers answers;
      answers.reserve(requests.size());
      for (const EventIntakeRequest& r : requests) {
        // Each event gets its own savepoint. The name can be used again because the previous one
        // is released before the next opens.
        if (auto opened = store::execute(c, "SAVEPOINT event_intake"); !opened) return std::unexpected(opened.error());
        auto taken = take_in_event_on(c, r.event, r.steps);
        // Takes back this event's rows only. The savepoint stays open after it, so the RELEASE
        // below serves stored and failed events alike.
        if (!taken) (void)store::execute(c, "ROLLBACK TO event_intake");
        // Some failures (a full disk, an I/O error) end the whole transaction:
        // the events before this one lost their rows too.
        if (!c.in_transaction()) return std::unexpected(store::StoreError::database("the events' transaction ended early"));
        if (auto released = store::execute(c, "RELEASE event_intake"); !released) {
          return std::unexpected(released.error());
        }
        // A failed event's error is kept as its answer, so answers stay in step with requests: if
        // the second of three fails, the first and third keep their rows and their places.
        answers.push_back(std::move(taken));
      }
      return answers;
    });
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
