/*
 * Clears a moderated message or user from memory first, then from stored and queued speech, and
 * last sends the chat widgets a frame to remove it. Database and queue work is awaited one step
 * after another, so the overlay frame goes out only when that work has ended. `event` is held by
 * reference across those waits, so the caller must keep it alive until the task finishes.
 */
#include "engine/pipeline/moderation_events.hpp"

#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/held_speech.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/moderation_follow_ups.hpp"
#include "engine/chat/recent_chat.hpp"
#include "engine/handoffs/automations.hpp"
#include "engine/handoffs/chat_bot.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/events/events.hpp"
#include "store/tables/speech/tts_pending.hpp"

namespace corvalith::engine {

async::Task<void> handle_deleted_message(EngineRef engine, const core::Event& event, std::string message_id) {
  forget_chat_message(engine, event.platform, message_id);
  // Done before the lookup, so speech known by its message id is dropped without waiting for the
  // database. The event id is not known yet.
  drop_tts_for_message(engine, event.platform, message_id, std::nullopt);

  auto lookup = run_blocking(*engine, [platform = event.platform, message_id](store::Database& db)
                                            -> store::StoreResult<std::optional<std::string>> {
    auto found = store::find_event_id_by_source(db, platform, message_id);
    // A failed lookup and a message that was never logged both leave here, with no pending speech
    // to delete.
    if (!found || !*found) return found;
    // A failed delete makes the whole lookup fail, so the steps that need the event id are then
    // skipped.
    if (auto dropped = store::delete_tts_pending_by_event(db, **found); !dropped) {
      return std::unexpected(std::move(dropped.error()));
    }
    return found;
  });
  // A failed lookup is silent: the message only leaves memory and the overlays.
  if (auto found = co_await std::move(lookup); found && *found) {
    const std::string event_id = **found;
    auto silencing = apply_alert_queue_change(*engine, [event_id](core::AlertQueue& q, std::int64_t) {
      (void)core::silence_event_alerts(q, event_id);
      return core::QueueEffects{};
    });
    co_await std::move(silencing);
    // Published after the rows are deleted, so that the list sent out no longer holds this
    // message's speech.
    auto publishing = publish_tts_pending(*engine);
    co_await std::move(publishing);
    // The second pass adds the event id that the lookup found, for speech the message id alone did
    // not reach.
    drop_tts_for_message(engine, event.platform, message_id, event_id);
  }

  json::Value data = json::Value::object();
  data["platform"] = std::string(core::platform_name(event.platform));
  data["message_id"] = message_id;
  engine->bus().send_overlay(
      build_overlay_frame(overlay_target::ChatWidgets{}, event.seq, "delete_message", data));
}

async::Task<void> handle_moderated_user(EngineRef engine, const core::Event& event, const core::Actor& user) {
  // An empty id counts as no id, so it is never used to match messages or speech.
  const std::optional<std::string> user_id = user.id && !user.id->empty() ? user.id : std::nullopt;
  if (user_id) {
    // The recent chat, the highlight and the last day of logged chat.
    hide_user_messages(engine, event.platform, *user_id);
    drop_tts_for_user(engine, event.platform, *user_id);
    auto dropping = drop_moderated_tts(engine, event.platform, *user_id);
    co_await std::move(dropping);
  }
  // A user without an id cannot be matched to a highlighted message here.

  json::Value data = json::Value::object();
  data["platform"] = std::string(core::platform_name(event.platform));
  // Without an id the frame still goes out, with a null "user_id".
  data["user_id"] = user_id ? json::Value(*user_id) : json::Value(nullptr);
  engine->bus().send_overlay(
      build_overlay_frame(overlay_target::ChatWidgets{}, event.seq, "delete_user", data));
}

}  // namespace corvalith::engine
