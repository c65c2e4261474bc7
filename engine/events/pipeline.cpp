/*
 * Takes events off the queue one at a time and finishes each before the next. An event is stamped,
 * checked for repeats, stored, routed by its kind and passed to the closing stages; a repeat, a
 * refunded tip or an event that only changes live state ends early. RoutedEvent carries what the
 * earlier steps found out, such as a greeting, a reason for holding a message or a bonus already
 * dealt with, to the closing stages. The order matters: a tip's key is changed before the
 * duplicate filter and the log see it.
 */
#include "engine/events/pipeline.hpp"

#include <utility>

#include "base/json/codec.hpp"
#include "base/log.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/alerts/alert_decision.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/chat_handling.hpp"
#include "engine/clock.hpp"
#include "engine/events/duplicate_events.hpp"
#include "engine/events/event_frames.hpp"
#include "engine/events/event_intake_job.hpp"
#include "engine/events/live_state_events.hpp"
#include "engine/events/moderation_events.hpp"
#include "engine/events/stream_events.hpp"
#include "engine/events/tip_reversal.hpp"
#include "engine/handoffs/automations.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/jobs/audience/event_log_jobs.hpp"
#include "store/ids.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};

// Stage 1: the record id, the number shared with overlay frames, the times.
void stamp_event(Engine& engine, core::Event& event, std::int64_t intake_ms) {
  // Replaces the id the event came with, so a replayed event doesn't reuse the one it was logged
  // under.
  event.id = store::new_ulid();
  // Drawn before the duplicate check, so a dropped event uses up a number too.
  event.seq = engine.bus().take_seq();
  event.received_at = intake_ms;
  // A producer without a time of its own leaves 0, as replay_logged_event does on purpose.
  if (event.occurred_at == 0) event.occurred_at = intake_ms;
}

// Stage 2: an unfinished tip keeps its own key, so the captured payment that
// follows is still new to the filter and the log.
void mark_tip_status(core::Event& event) {
  const auto* tip = std::get_if<core::EventKind::Tip>(&event.kind);
  // A captured tip keeps its plain key, such as "tip-1"; in another state the key becomes "tip-1#"
  // and the name of the status, so the two don't collide.
  if (tip == nullptr || tip->status == core::TipStatus::Captured || !event.source_id) return;
  *event.source_id += "#";
  *event.source_id += json::enum_name(tip->status);
}

bool skips_duplicate_filter(const core::Event& event) {
  // These are handled however often they come. A replay isn't exempt; it reaches the filter
  // without a source id.
  return event.origin == core::EventOrigin::Test || std::holds_alternative<core::EventKind::ViewerCount>(event.kind) ||
         std::holds_alternative<core::EventKind::NativePoll>(event.kind);
}

// Stage 5: a captured payment whose refund or dispute was logged first.
async::Task<bool> tip_was_reversed(Engine& engine, const core::Event& event) {
  const auto* tip = std::get_if<core::EventKind::Tip>(&event.kind);
  // Test tips are never looked up, and without a source id there is nothing to look up by.
  if (tip == nullptr || tip->status != core::TipStatus::Captured || event.origin == core::EventOrigin::Test ||
      !event.source_id) {
    co_return false;
  }
  auto lookup = tip_refunded_job(engine, *event.source_id);
  auto found = co_await std::move(lookup);
  // A failed lookup reads as not found: the tip is logged and decided.
  co_return found && *found;
}

// Stage 6: false when the log held the event already (its handling ends).
async::Task<bool> log_event(Engine& engine, const core::Event& event) {
  auto insert = log_event_job(engine, event);
  auto inserted = co_await std::move(insert);
  if (!inserted) {
    base::log_error(kLog, "couldn't log an event; continuing err={}", to_text(inserted.error()));
    // A failed log counts as new: the event loses its row but still gets its alert and the rest of
    // its handling.
    co_return true;
  }
  // Two levels: the outer result says whether the store worked, the inner one is empty when the
  // log held the event already.
  co_return inserted->has_value();
}

void log_tip_after_refund(const core::Event& event) {
  base::log_info(kLog, "a tip arrived after its refund; not alerting source={}", event.source_id.value_or(""));
}

void note_latest_event(Engine& engine, core::Platform platform, std::int64_t intake_ms) {
  engine.settings().update([&](SettingsState& s) {
    // Looked up with find, so a platform without a state entry is skipped and not added.
    auto it = s.platform_states.find(std::string(core::platform_name(platform)));
    if (it != s.platform_states.end()) it->second.last_event_at = intake_ms;
  });
}

}  // namespace

async::Task<void> run_event_pipeline(EngineRef engine, std::shared_ptr<EventReceiver> events) {
  if (!events) co_return;
  for (;;) {
    // Each event is awaited to its end, which keeps them in queue order; while one is slow the
    // queue fills and holds its senders back. An empty answer from recv ends the loop.
    auto receiving = events->recv();
    std::optional<core::Event> event = co_await std::move(receiving);
    if (!event) break;
    auto handling = handle_platform_event(engine, std::move(*event));
    co_await std::move(handling);
  }
}

async::Task<void> handle_platform_event(EngineRef engine, core::Event event) {
  // A clock before 1970 is read as 0, so the intake time is never negative.
  const std::int64_t intake_ms = std::max<std::int64_t>(engine->clock().now_unix_ms(), 0);
  stamp_event(*engine, event, intake_ms);
  mark_tip_status(event);

  // The exempt kinds are tested first, so first_sighting isn't called for them.
  if (!skips_duplicate_filter(event) && !engine->duplicates().first_sighting(event, intake_ms)) {
    base::log_debug(kLog, "duplicate dropped platform={} source={}", core::platform_name(event.platform),
                    event.source_id.value_or(""));
    co_return;
  }

  // Viewer counts, connector states and native polls end here: they are not logged, and the
  // closing stages send no frame for them.
  if (const auto* viewers = std::get_if<core::EventKind::ViewerCount>(&event.kind)) {
    handle_viewer_count(engine, event, viewers->count);
    co_return;
  }
  if (const auto* connector = std::get_if<core::EventKind::Connector>(&event.kind)) {
    handle_connector_status(engine, event, connector->status, intake_ms);
    co_return;
  }
  if (std::holds_alternative<core::EventKind::NativePoll>(event.kind)) {
    // Native poll results wait for their own stage; they change live state only.
    co_return;
  }

  // The refund check, the log and the chat record in one transaction. When
  // that fails they run one by one: a failed log still lets the event through.
  EventIntakeSteps steps = event_intake_steps(event);
  // The bonus leaves its place after the goals for the log's transaction:
  // the two touch nothing of each other's.
  if (event.origin == core::EventOrigin::Live && goes_to_alert_decision(event)) {
    // Tests and replays earn no bonus. The loyalty config is copied out of the settings, and the
    // payment is worked out from that copy.
    steps.loyalty = loyalty_payment(engine->settings().read([](const SettingsState& s) { return s.loyalty; }), event);
  }
  std::optional<ChatRecorded> chat_recorded;
  // Stays false when the shared transaction fails, so that dispatch_event learns the bonus hasn't
  // been handled.
  bool loyalty_paid = false;
  // A bonus alone doesn't start the job; it is then left to dispatch_event, as loyalty_paid stays
  // false.
  if (steps.check_tip_reversal || steps.log || steps.record_chat) {
    auto intake = take_in_event_job(*engine, event, steps);
    if (auto taken = co_await std::move(intake)) {
      if (taken->tip_reversed) {
        log_tip_after_refund(event);
        co_return;
      }
      // The duplicate filter let it pass but the log holds it, so it gets no alert, count or
      // frame.
      if (taken->duplicate) co_return;
      chat_recorded = std::move(taken->chat);
      // Also true when the bonus was tried and failed, so a failure isn't tried a second time.
      loyalty_paid = taken->loyalty_handled;
    } else {
      base::log_debug(kLog, "the event's store steps failed together; taking them one by one err={}",
                      to_text(taken.error()));
      // The refund check comes before the log here too, so a refunded tip leaves no row. The chat
      // record isn't repeated here: chat_recorded stays empty, and that is what
      // handle_chat_message gets.
      auto reversed = tip_was_reversed(*engine, event);
      if (co_await std::move(reversed)) {
        log_tip_after_refund(event);
        co_return;
      }
      if (steps.log) {
        auto logging = log_event(*engine, event);
        if (!co_await std::move(logging)) co_return;
      }
    }
  }
  // Reached only by events that were neither repeats nor refunded tips; test events aren't logged
  // and so don't move the platform's latest time.
  if (steps.log) note_latest_event(*engine, event.platform, intake_ms);
  auto counting = count_channel_totals(engine, event);
  co_await std::move(counting);

  // Routing by kind.
  RoutedEvent routed;
  routed.loyalty_paid = loyalty_paid;
  if (const auto* deleted = std::get_if<core::EventKind::MessageDeleted>(&event.kind)) {
    auto forgetting = handle_deleted_message(engine, event, deleted->message_id);
    co_await std::move(forgetting);
  } else if (const auto* cleared = std::get_if<core::EventKind::UserMessagesCleared>(&event.kind)) {
    auto forgetting = handle_moderated_user(engine, event, cleared->target);
    co_await std::move(forgetting);
  } else if (const auto* ban = std::get_if<core::EventKind::Ban>(&event.kind)) {
    auto forgetting = handle_moderated_user(engine, event, ban->target);
    co_await std::move(forgetting);
  } else if (std::holds_alternative<core::EventKind::StreamOnline>(event.kind)) {
    auto starting = handle_stream_online(engine, event);
    co_await std::move(starting);
  } else if (std::holds_alternative<core::EventKind::StreamOffline>(event.kind)) {
    auto ending = handle_stream_offline(engine, event);
    co_await std::move(ending);
  } else if (const auto* reversal = std::get_if<core::EventKind::Reversal>(&event.kind)) {
    auto reversing = reverse_tip(engine, reversal->original_source_id, event.platform, reversal->reason);
    co_await std::move(reversing);
    // The stream labels are recomputed here once they are kept.
  } else if (std::holds_alternative<core::EventKind::ChatMessage>(event.kind)) {
    // The greeting is handed over for the handler to fill; the closing stages read it from routed
    // afterwards.
    auto chatting = handle_chat_message(engine, event, routed.greeting, std::move(chat_recorded));
    const ChatOutcome outcome = co_await std::move(chatting);
    // A consumed or held message loses only its follow-ups. It still goes to the closing stages,
    // and a held one takes its reason along.
    if (std::holds_alternative<chat_outcome::Consumed>(outcome)) routed.follow_ups = false;
    if (const auto* held = std::get_if<chat_outcome::Held>(&outcome)) {
      routed.follow_ups = false;
      routed.held_reason = held->reason;
    }
  }
  auto closing = run_closing_stages(engine, event, std::move(routed));
  co_await std::move(closing);
}

bool goes_to_alert_decision(const core::Event& event) {
  // Also decides which live events may earn a loyalty bonus. Unlike the replay check in the event
  // log, it lets a tip of any status through. A kind not named here gets no alert decision.
  return std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, core::EventKind::Subscription>) {
          return !k.gifted_by.has_value();
        } else {
          return std::is_same_v<K, core::EventKind::Follow> || std::is_same_v<K, core::EventKind::Raid> ||
                 std::is_same_v<K, core::EventKind::GiftBatch> || std::is_same_v<K, core::EventKind::PlatformGift> ||
                 std::is_same_v<K, core::EventKind::PaidMessage> || std::is_same_v<K, core::EventKind::Tip> ||
                 std::is_same_v<K, core::EventKind::RewardRedemption>;
        }
      },
      event.kind);
}

async::Task<void> run_closing_stages(EngineRef engine, const core::Event& event, RoutedEvent routed) {
  // The event is a reference to the caller's own, which stays valid because the caller awaits this
  // task to its end.
  const bool is_chat = std::holds_alternative<core::EventKind::ChatMessage>(event.kind);

  note_history_event(engine, event, routed.greeting);
  notify_discord_perks(engine, event);

  if (goes_to_alert_decision(event)) {
    // loyalty_paid tells the alert stage whether the store job has dealt with the bonus already.
    auto deciding = dispatch_event(engine, event, routed.loyalty_paid);
    co_await std::move(deciding);
  }

  // Chat speech queueing waits for its own stage.
  if (!is_chat || routed.follow_ups) {
    // A chat message that was consumed or held reaches neither automations nor plugins; other
    // kinds always do.
    fire_event_automations(engine, event);
    deliver_event_to_plugins(engine, event);
  }

  LiveBus& bus = engine->bus();
  // The event's frame goes first, since the held and greeting frames refer to it by its id. All of
  // them carry the event's one number.
  bus.push_live_frame(event.seq, build_platform_event_frame(event));
  if (routed.held_reason) bus.push_live_frame(event.seq, build_held_frame(event.id, *std::exchange(routed.held_reason, {})));
  if (routed.greeting) bus.push_live_frame(event.seq, build_chatter_frame(event.id, *routed.greeting));

  // The Studio reactions wait for their own stage.
}

}  // namespace corvalith::engine
