/*
 * Forwards history and Discord work to the HistoryDiscord owner in its slot, looked up afresh on
 * each call. With the slot empty the work is dropped with a debug line, not queued for later.
 */
#include "engine/handoffs/history_discord.hpp"

#include <utility>

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

void note_history_event(EngineRef engine, const core::Event& event, const std::optional<ChatterGreeting>& greeting) {
  if (auto owner = engine->handoffs().get<HistoryDiscord>()) return owner->note_history_event(engine, event, greeting);
  handoff_skipped("note a history event");
}

void notify_discord_perks(EngineRef engine, const core::Event& event) {
  if (auto owner = engine->handoffs().get<HistoryDiscord>()) return owner->notify_discord_perks(engine, event);
  handoff_skipped("Discord perks");
}

void spawn_discord_post(EngineRef engine, std::optional<core::Platform> platform, std::optional<std::string> title) {
  if (auto owner = engine->handoffs().get<HistoryDiscord>()) {
    return owner->spawn_discord_post(engine, platform, std::move(title));
  }
  handoff_skipped("the Discord go-live post");
}

// Looks only at the slot, so the answer changes once an owner is put there, and true doesn't
// promise that a post succeeds.
bool discord_post_available(const Engine& engine) { return engine.handoffs().get<HistoryDiscord>() != nullptr; }

void note_active_chatter(EngineRef engine, const core::Event& event) {
  if (auto owner = engine->handoffs().get<HistoryDiscord>()) return owner->note_active_chatter(engine, event);
  handoff_skipped("note an active chatter");
}

}  // namespace corvalith::engine
