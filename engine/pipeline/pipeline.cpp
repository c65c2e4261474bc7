#include "engine/pipeline/pipeline.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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
#include "engine/handoffs/automations.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/jobs/audience/event_log_jobs.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/pipeline/event_rule_start.hpp"
#include "engine/pipeline/live_state_events.hpp"
#include "engine/pipeline/moderation_events.hpp"
#include "engine/pipeline/moment_markers.hpp"
#include "engine/pipeline/stream_events.hpp"
#include "engine/pipeline/tip_reversal.hpp"
#include "engine/settings/settings_service.hpp"
#include "store/ids.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::pipeline"};

// Stage 1: the record id and the times. The number shared with overlay
// frames is taken at the event's own turn, after every frame of the events
// before it.
void stamp_event_times(core::Event& event, std::int64_t intake_ms) {
  event.id = store::new_ulid();
  event.received_at = intake_ms;
  if (event.occurred_at == 0) event.occurred_at = intake_ms;
}

// Stage 2: an unfinished tip keeps its own key, so the captured payment that
// follows is still new to the filter and the log.
void mark_tip_status(core::Event& event) {
  const auto* tip = std::get_if<core::EventKind::Tip>(&event.kind);
  if (tip == nullptr || tip->status == core::TipStatus::Captured || !event.source_id) return;
  *event.source_id += "#";
  *event.source_id += json::enum_name(tip->status);
}

bool skips_duplicate_filter(const core::Event& event) {
  return event.origin == core::EventOrigin::Test || std::holds_alternative<core::EventKind::ViewerCount>(event.kind) ||
         std::holds_alternative<core::EventKind::NativePoll>(event.kind);
}

// Stage 5: a captured payment whose refund or dispute was logged first.
async::Task<bool> tip_was_reversed(Engine& engine, const core::Event& event) {
  const auto* tip = std::get_if<core::EventKind::Tip>(&event.kind);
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
    co_return true;
  }
  co_return inserted->has_value();
}

void log_tip_after_refund(const core::Event& event) {
  base::log_info(kLog, "a tip arrived after its refund; not alerting source={}", event.source_id.value_or(""));
}

void note_latest_event(Engine& engine, core::Platform platform, std::int64_t intake_ms) {
  engine.settings().update([&](SettingsState& s) {
    auto it = s.platform_states.find(std::string(core::platform_name(platform)));
    if (it != s.platform_states.end()) it->second.last_event_at = intake_ms;
  });
}

bool is_repeat(Engine& engine, const core::Event& event, std::int64_t intake_ms) {
  if (skips_duplicate_filter(event) || engine.duplicates().first_sighting(event, intake_ms)) return false;
  base::log_debug(kLog, "duplicate dropped platform={} source={}", core::platform_name(event.platform),
                  event.source_id.value_or(""));
  return true;
}

bool needs_store_steps(const EventIntakeSteps& steps) {
  return steps.check_tip_reversal || steps.log || steps.record_chat;
}

EventIntakeSteps store_steps(Engine& engine, const core::Event& event) {
  EventIntakeSteps steps = event_intake_steps(event);
  // The bonus leaves its place after the goals for the log's transaction:
  // the two touch nothing of each other's.
  if (event.origin == core::EventOrigin::Live && goes_to_alert_decision(event)) {
    steps.loyalty = loyalty_payment(engine.settings().read([](const SettingsState& s) { return s.loyalty; }), event);
  }
  return steps;
}

// The kinds whose later stages write nothing another event's store steps read
// or write: their store steps may run ahead, in one transaction with the
// events queued behind them. Moderation, stream state, reversals and the
// state-only kinds change what later events find, so each runs on its own.
bool shares_intake(const core::Event& event) {
  return std::holds_alternative<core::EventKind::ChatMessage>(event.kind) || goes_to_alert_decision(event);
}

// A chat command's answer may read what the events behind it would write
// first (a supporter's points), so nothing joins a group after it.
bool ends_group(const core::Event& event) {
  const auto* chat = std::get_if<core::EventKind::ChatMessage>(&event.kind);
  return chat != nullptr && is_command_text(chat->content.text);
}

// Bounds how long the first event of a burst waits for the commit.
constexpr std::size_t kIntakeGroupLimit = 64;

// One event of a group, taken in ahead of its turn.
struct GroupedEvent {
  core::Event event;
  std::int64_t intake_ms = 0;
  bool repeat = false;
  EventIntakeSteps steps;
  std::optional<EngineResult<EventIntake>> taken;  // none: its own job at its turn
};

async::Task<void> finish_event(EngineRef engine, core::Event event, std::int64_t intake_ms, EventIntakeSteps steps,
                               std::optional<EngineResult<EventIntake>> taken_ahead);

// A burst of events that share their store steps: every event's steps in one
// transaction, then each event's later stages in queue order, as if each had
// been handled to its end alone.
async::Task<void> handle_event_group(EngineRef engine, std::vector<core::Event> events) {
  std::vector<GroupedEvent> group;
  group.reserve(events.size());
  std::vector<EventIntakeRequest> requests;
  std::vector<std::size_t> requested;
  for (core::Event& e : events) {
    GroupedEvent g;
    g.intake_ms = std::max<std::int64_t>(engine->clock().now_unix_ms(), 0);
    g.event = std::move(e);
    stamp_event_times(g.event, g.intake_ms);
    mark_tip_status(g.event);
    g.repeat = is_repeat(*engine, g.event, g.intake_ms);
    if (!g.repeat) {
      g.steps = store_steps(*engine, g.event);
      if (needs_store_steps(g.steps)) {
        requests.push_back(EventIntakeRequest{g.event, g.steps});
        requested.push_back(group.size());
      }
    }
    group.push_back(std::move(g));
  }
  if (requests.size() > 1) {
    auto intake = take_in_events_job(*engine, std::move(requests));
    auto answers = co_await std::move(intake);
    if (answers) {
      for (std::size_t i = 0; i < requested.size(); ++i) {
        auto& answer = (*answers)[i];
        if (answer) {
          group[requested[i]].taken = EngineResult<EventIntake>(std::move(*answer));
        } else {
          group[requested[i]].taken = std::unexpected(EngineError::store(std::move(answer.error())));
        }
      }
    } else {
      base::log_debug(kLog, "a burst's shared transaction failed; each event takes its own err={}",
                      to_text(answers.error()));
    }
  }
  for (GroupedEvent& g : group) {
    g.event.seq = engine->bus().take_seq();
    if (g.repeat) continue;
    auto finishing = finish_event(engine, std::move(g.event), g.intake_ms, std::move(g.steps), std::move(g.taken));
    co_await std::move(finishing);
  }
}

}  // namespace

async::Task<void> run_event_pipeline(EngineRef engine, std::shared_ptr<EventReceiver> events) {
  if (!events) co_return;
  for (;;) {
    auto receiving = events->recv();
    std::optional<core::Event> event = co_await std::move(receiving);
    if (!event) break;
    if (!shares_intake(*event) || ends_group(*event) || events->size() == 0) {
      auto handling = handle_platform_event(engine, std::move(*event));
      co_await std::move(handling);
      continue;
    }
    // A burst: the events waiting behind this one join its store transaction
    // up to the first that may not share it, which is handled after them.
    std::vector<core::Event> group;
    group.push_back(std::move(*event));
    std::optional<core::Event> after;
    while (group.size() < kIntakeGroupLimit && !ends_group(group.back()) && events->size() > 0) {
      auto taking = events->recv();  // answers at once: this task is the one receiver
      std::optional<core::Event> next = co_await std::move(taking);
      if (!next) break;
      if (!shares_intake(*next)) {
        after = std::move(next);
        break;
      }
      group.push_back(std::move(*next));
    }
    auto grouped = handle_event_group(engine, std::move(group));
    co_await std::move(grouped);
    if (after) {
      auto handling = handle_platform_event(engine, std::move(*after));
      co_await std::move(handling);
    }
  }
}

async::Task<void> handle_platform_event(EngineRef engine, core::Event event) {
  const std::int64_t intake_ms = std::max<std::int64_t>(engine->clock().now_unix_ms(), 0);
  stamp_event_times(event, intake_ms);
  event.seq = engine->bus().take_seq();
  mark_tip_status(event);

  if (is_repeat(*engine, event, intake_ms)) co_return;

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
  EventIntakeSteps steps = store_steps(*engine, event);
  auto finishing = finish_event(engine, std::move(event), intake_ms, std::move(steps), std::nullopt);
  co_await std::move(finishing);
}

namespace {

// From the store steps (run ahead with a group, else here) to the closing stages.
async::Task<void> finish_event(EngineRef engine, core::Event event, std::int64_t intake_ms, EventIntakeSteps steps,
                               std::optional<EngineResult<EventIntake>> taken_ahead) {
  // The refund check, the log and the chat record in one transaction. When
  // that fails they run one by one: a failed log still lets the event through.
  std::optional<ChatRecorded> chat_recorded;
  bool loyalty_paid = false;
  if (needs_store_steps(steps)) {
    if (!taken_ahead) {
      auto intake = take_in_event_job(*engine, event, steps);
      taken_ahead = co_await std::move(intake);
    }
    if (auto& taken = *taken_ahead) {
      if (taken->tip_reversed) {
        log_tip_after_refund(event);
        co_return;
      }
      if (taken->duplicate) co_return;
      chat_recorded = std::move(taken->chat);
      loyalty_paid = taken->loyalty_handled;
    } else {
      base::log_debug(kLog, "the event's store steps failed together; taking them one by one err={}",
                      to_text(taken.error()));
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
    auto relabelling = record_label_event(*engine, event);
    co_await std::move(relabelling);
  } else if (std::holds_alternative<core::EventKind::ChatMessage>(event.kind)) {
    auto chatting = handle_chat_message(engine, event, routed.greeting, std::move(chat_recorded));
    const ChatOutcome outcome = co_await std::move(chatting);
    if (std::holds_alternative<chat_outcome::Consumed>(outcome)) routed.follow_ups = false;
    if (const auto* held = std::get_if<chat_outcome::Held>(&outcome)) {
      routed.follow_ups = false;
      routed.held_reason = held->reason;
    }
  }
  auto closing = run_closing_stages(engine, event, std::move(routed));
  co_await std::move(closing);
}

}  // namespace

bool goes_to_alert_decision(const core::Event& event) {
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
  const bool is_chat = std::holds_alternative<core::EventKind::ChatMessage>(event.kind);

  note_history_event(engine, event, routed.greeting);
  notify_discord_perks(engine, event);

  if (goes_to_alert_decision(event)) {
    auto deciding = dispatch_event(engine, event, routed.loyalty_paid);
    co_await std::move(deciding);
  }

  // Chat speech queueing waits for its own stage.
  if (!is_chat || routed.follow_ups) {
    fire_event_automations(engine, event);
    deliver_event_to_plugins(engine, event);
  }

  LiveBus& bus = engine->bus();
  bus.push_live_frame(event.seq, build_platform_event_frame(event));
  if (routed.held_reason)
    bus.push_live_frame(event.seq, build_held_frame(event.id, *std::exchange(routed.held_reason, {})));
  if (routed.greeting) bus.push_live_frame(event.seq, build_chatter_frame(event.id, *routed.greeting));
  if (auto target = overlay_event_target(event, routed.follow_ups)) {
    bus.send_overlay(build_overlay_event_frame(std::move(*target), event));
  }

  // The Studio reactions: a big moment's lane item and marker, a chat spike's
  // marker, the ad break's BRB and the event rules.
  const bool first_chat = routed.greeting && std::holds_alternative<chatter_greeting::First>(*routed.greeting);
  auto marking = mark_big_moment(engine, event, first_chat);
  co_await std::move(marking);
  auto spiking = mark_chat_spike(engine, event);
  co_await std::move(spiking);
  note_ad_break(engine, event);
  start_event_rules(engine, event);
}

}  // namespace corvalith::engine
