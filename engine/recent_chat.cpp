/*
 * Makes deleted chat disappear and recognises lines that the streamer or a bot wrote. A deletion
 * takes effect in memory first, then a matching highlight is taken down on the bus, and the stored
 * rows are hidden by a spawned task the caller doesn't wait for. The echo check tries the author's
 * role and names before the remembered lines, which can only match text that was handed to
 * remember_own_chat_line. Deleted ids, recent lines, read-aloud history, highlight and settings
 * have separate mutexes, and no function here holds two of them at once.
 */
#include "engine/recent_chat.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "core/model/platform.hpp"
#include "core/chat/chat_send.hpp"
#include "engine/helpers.hpp"
#include "store/tables/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::chat"};
constexpr std::uint8_t kChatHighlightWidget = 10;

// The answer is a view into `actor` and is only good while that lives. An actor with neither name
// gives an empty view.
std::string_view name_of(const core::Actor& actor) {
  if (actor.display_name.empty() && actor.login) return *actor.login;
  return actor.display_name;
}

// The streamer's own login on that platform, at signs dropped, lower-cased.
std::optional<std::string> own_login(const Engine& engine, core::Platform platform) {
  std::shared_lock lock(engine.settings_mutex);
  auto it = engine.settings.platform_states.find(std::string(core::platform_name(platform)));
  if (it == engine.settings.platform_states.end() || !it->second.login) return std::nullopt;
  // This view points into the settings, so the lowered copy has to be made while the lock is held.
  // A login of "@Nova" is answered as "nova".
  std::string_view login = *it->second.login;
  while (!login.empty() && login.front() == '@') login.remove_prefix(1);
  return base::to_lower(login);
}

}  // namespace

void publish_chat_highlight(Engine& engine, const std::optional<core::PinnedMessage>& highlight) {
  // With no highlight both frames carry an explicit null instead of leaving the member out.
  const json::Value data = highlight ? json::to_value(*highlight) : json::Value(nullptr);
  engine.bus.publish_live(build_event_frame(std::nullopt, "chat_highlight", json::Value{{"highlight", data}}));
  const std::uint64_t seq = engine.bus.take_seq();
  engine.bus.send_overlay(build_state_frame(overlay_target::WidgetKind{kChatHighlightWidget}, seq,
                                            json::Value{{"chat_highlight", data}}));
}

// Once the id is remembered, is_message_deleted can answer for it without waiting for the store.
// An empty id is dropped at once, as it names no message.
void forget_chat_message(const EngineRef& engine, core::Platform platform, std::string_view message_id) {
  if (message_id.empty()) return;
  {
    std::lock_guard lock(engine->chat_memory.deleted_mutex);
    remember_deleted_message(engine->chat_memory.deleted, platform, message_id);
  }
  bool cleared = false;
  {
    std::lock_guard lock(engine->chat_highlight.mutex);
    const auto& h = engine->chat_highlight.current;
    // The id may be the platform's own or that of our event, so both are compared. The platform
    // must match too, because two platforms could use the same id.
    if (h && h->platform == platform && ((h->source_id && *h->source_id == message_id) || h->event_id == message_id)) {
      engine->chat_highlight.current.reset();
      cleared = true;
    }
  }
  // Sent after the highlight's lock is released, so building and sending frames keeps nobody
  // waiting for it.
  if (cleared) publish_chat_highlight(*engine, std::nullopt);
  // The task may run after the caller's text is gone, so it gets its own copy of the id.
  auto hiding = hide_stored_message(engine, platform, std::string(message_id));
  async::spawn(engine->executor, "hide a deleted message", std::move(hiding));
}

void forget_user_messages(Engine& engine, core::Platform platform, std::string_view user_id) {
  if (user_id.empty()) return;
  bool cleared = false;
  {
    std::lock_guard lock(engine.chat_highlight.mutex);
    const auto& h = engine.chat_highlight.current;
    // An actor without an id can't match, so an anonymous highlight stays up.
    if (h && h->platform == platform && h->actor.id && *h->actor.id == user_id) {
      engine.chat_highlight.current.reset();
      cleared = true;
    }
  }
  if (cleared) publish_chat_highlight(engine, std::nullopt);
}

void hide_user_messages(const EngineRef& engine, core::Platform platform, std::string_view user_id) {
  forget_user_messages(*engine, platform, user_id);
  if (user_id.empty()) return;  // an empty id would match every anonymous row
  // The window is measured from the request, so a task that starts late still hides from the same
  // moment on.
  const std::int64_t since = now_unix_ms() - kHideUserChatMs;
  auto hiding = hide_stored_user_chat(engine, platform, std::string(user_id), since);
  async::spawn(engine->executor, "hide a user's chat", std::move(hiding));
}

bool is_message_deleted(const Engine& engine, core::Platform platform, std::string_view message_id) {
  std::lock_guard lock(engine.chat_memory.deleted_mutex);
  return deleted_message_known(engine.chat_memory.deleted, platform, message_id);
}

bool is_own_chat_echo(const Engine& engine, core::Platform platform, const core::Actor& actor,
                      std::string_view text, std::int64_t now_ms) {
  if (core::has_role(actor, core::role::BROADCASTER | core::role::BOT)) return true;
  const std::string_view name = name_of(actor);
  // `name` is already the login when there is no display name; the second test catches a known bot
  // login behind a different display name.
  if (core::is_known_bot_name(name) || (actor.login && core::is_known_bot_name(*actor.login))) return true;
  if (auto own = own_login(engine, platform)) {
    // Both sides are lower-cased, so "Nova" matches a stored "@nova". The display name is tried as
    // well as the login, since an actor may come without one.
    if (*own == base::to_lower(name) || (actor.login && *own == base::to_lower(*actor.login))) return true;
  }
  std::lock_guard lock(engine.chat_memory.lines_mutex);
  return matches_recent_chat_line(engine.chat_memory.lines, platform, text, now_ms);
}

void remember_own_chat_line(Engine& engine, core::Platform platform, std::string_view text, std::int64_t now_ms) {
  std::lock_guard lock(engine.chat_memory.lines_mutex);
  remember_chat_line(engine.chat_memory.lines, platform, text, now_ms);
}

std::vector<std::string> tts_history(const Engine& engine) {
  std::lock_guard lock(engine.chat_memory.tts_mutex);
  const auto& h = engine.chat_memory.tts.read_history;
  // Copied while the lock is held, so the caller can walk the list without it.
  return {h.begin(), h.end()};
}

async::Task<void> hide_stored_message(EngineRef engine, core::Platform platform, std::string message_id) {
  auto job = run_store_task(*engine, [platform, message_id](store::Database& db) {
    return store::hide_event_by_source(db, platform, message_id);
  });
  auto done = co_await std::move(job);
  // Nobody waits for this task's result, so a failure ends in the log. The id remembered by
  // forget_chat_message is not taken back.
  if (!done) base::log_warn(kLog, "couldn't mark a message hidden error={}", to_text(done.error()));
}

async::Task<void> hide_stored_user_chat(EngineRef engine, core::Platform platform, std::string user_id,
                                        std::int64_t since_ms) {
  // The values are captured by copy, so the job doesn't depend on this coroutine's parameters.
  auto job = run_store_task(*engine, [platform, user_id, since_ms](store::Database& db) {
    return store::hide_recent_chat_by_user(db, platform, user_id, since_ms);
  });
  auto done = co_await std::move(job);
  if (!done) base::log_warn(kLog, "couldn't hide a user's messages error={}", to_text(done.error()));
}

}  // namespace corvalith::engine
