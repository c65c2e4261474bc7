/*
 * Moderation first changes what is in memory, on the caller's thread, and then spawns a task for
 * the stored chat, so the highlight is gone before the database is touched. Clearing the highlight
 * and publishing its absence go together: frames are sent only when something was really taken
 * down. The echo check reads the settings and the same chat memory that remember_own_chat_line
 * fills, so a posted line has to be remembered before its echo can be known by its text.
 */
#include "engine/chat/recent_chat.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "core/chat/chat_send.hpp"
#include "core/model/platform.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/chat/chat_highlight.hpp"
#include "engine/chat/chat_memory.hpp"
#include "base/time.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::chat"};
constexpr std::uint8_t kChatHighlightWidget = 10;

// The login stands in only for an empty display name; with neither, the result is empty. The view
// points into the actor and must not outlive it.
std::string_view name_of(const core::Actor& actor) {
  if (actor.display_name.empty() && actor.login) return *actor.login;
  return actor.display_name;
}

// The streamer's own login on that platform, at signs dropped, lower-cased.
std::optional<std::string> own_login(const Engine& engine, core::Platform platform) {
  auto saved = engine.settings().read([&](const SettingsState& s) -> std::optional<std::string> {
    auto it = s.platform_states.find(std::string(core::platform_name(platform)));
    if (it == s.platform_states.end()) return std::nullopt;
    return it->second.login;
  });
  if (!saved) return std::nullopt;
  std::string_view login = *saved;
  while (!login.empty() && login.front() == '@') login.remove_prefix(1);
  return base::to_lower(login);
}

}  // namespace

void publish_chat_highlight(Engine& engine, const std::optional<core::PinnedMessage>& highlight) {
  // No highlight is sent as an explicit null, which tells page and overlays to take theirs down.
  const json::Value data = highlight ? json::to_value(*highlight) : json::Value(nullptr);
  LiveBus& bus = engine.bus();
  bus.publish_live(build_event_frame(std::nullopt, "chat_highlight", json::Value{{"highlight", data}}));
  // Only the overlays' state frame carries a sequence number; the page's event frame takes none.
  const std::uint64_t seq = bus.take_seq();
  bus.send_overlay(build_state_frame(overlay_target::WidgetKind{kChatHighlightWidget}, seq,
                                            json::Value{{"chat_highlight", data}}));
}

void forget_chat_message(const EngineRef& engine, core::Platform platform, std::string_view message_id) {
  if (message_id.empty()) return;
  engine->chat_memory().remember_deleted(platform, message_id);
  // Test and removal are one call on the highlight, and its answer decides whether to publish, so
  // deleting the same message again sends nothing.
  const bool cleared = engine->chat_highlight().clear_if([&](const core::PinnedMessage& h) {
    // A highlight may lack a source id, so the event id is accepted too. The platform must match
    // in either case.
    return h.platform == platform && ((h.source_id && *h.source_id == message_id) || h.event_id == message_id);
  });
  if (cleared) publish_chat_highlight(*engine, std::nullopt);
  // The task can outlive the caller's view, so it gets a string of its own.
  auto hiding = hide_stored_message(engine, platform, std::string(message_id));
  async::spawn(engine->executor(), "hide a deleted message", std::move(hiding));
}

void forget_user_messages(Engine& engine, core::Platform platform, std::string_view user_id) {
  if (user_id.empty()) return;
  const bool cleared = engine.chat_highlight().clear_if([&](const core::PinnedMessage& h) {
    return h.platform == platform && h.actor.id && *h.actor.id == user_id;
  });
  if (cleared) publish_chat_highlight(engine, std::nullopt);
}

void hide_user_messages(const EngineRef& engine, core::Platform platform, std::string_view user_id) {
  forget_user_messages(*engine, platform, user_id);
  if (user_id.empty()) return;  // an empty id would match every anonymous row
  // The cutoff is fixed here, not when the task runs: at 100,000,000 ms it is 13,600,000, however
  // long the job waits.
  const std::int64_t since = base::now_unix_ms() - kHideUserChatMs;
  auto hiding = hide_stored_user_chat(engine, platform, std::string(user_id), since);
  async::spawn(engine->executor(), "hide a user's chat", std::move(hiding));
}

bool is_message_deleted(const Engine& engine, core::Platform platform, std::string_view message_id) {
  return engine.chat_memory().is_deleted(platform, message_id);
}

bool is_own_chat_echo(const Engine& engine, core::Platform platform, const core::Actor& actor,
                      std::string_view text, std::int64_t now_ms) {
  // Role, names and account are checked before the text, so these senders count as echoes whatever
  // they write.
  if (core::has_role(actor, core::role::BROADCASTER | core::role::BOT)) return true;
  const std::string_view name = name_of(actor);
  if (core::is_known_bot_name(name) || (actor.login && core::is_known_bot_name(*actor.login))) return true;
  if (auto own = own_login(engine, platform)) {
    if (*own == base::to_lower(name) || (actor.login && *own == base::to_lower(*actor.login))) return true;
  }
  // Only here does the text count. A viewer who repeats the program's line while it is remembered
  // is taken for an echo as well.
  return engine.chat_memory().matches_own_line(platform, text, now_ms);
}

void remember_own_chat_line(Engine& engine, core::Platform platform, std::string_view text, std::int64_t now_ms) {
  engine.chat_memory().remember_own_line(platform, text, now_ms);
}

std::vector<std::string> tts_history(const Engine& engine) {
  return engine.chat_memory().tts_history();
}

async::Task<void> hide_stored_message(EngineRef engine, core::Platform platform, std::string message_id) {
  // The job captures copies, so it doesn't depend on this coroutine's parameters.
  auto job = run_blocking(*engine, [platform, message_id](store::Database& db) {
    return store::hide_event_by_source(db, platform, message_id);
  });
  auto done = co_await std::move(job);
  // A failure ends here: the row may still show in the stored chat, while the deletion stays
  // remembered in memory.
  if (!done) base::log_warn(kLog, "couldn't mark a message hidden error={}", to_text(done.error()));
}

async::Task<void> hide_stored_user_chat(EngineRef engine, core::Platform platform, std::string user_id,
                                        std::int64_t since_ms) {
  auto job = run_blocking(*engine, [platform, user_id, since_ms](store::Database& db) {
    return store::hide_recent_chat_by_user(db, platform, user_id, since_ms);
  });
  auto done = co_await std::move(job);
  if (!done) base::log_warn(kLog, "couldn't hide a user's messages error={}", to_text(done.error()));
}

}  // namespace corvalith::engine
