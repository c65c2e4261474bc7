// What the event pipeline hands to the stream history and Discord: each
// returns at once and does its work in the background.
#pragma once

#include <optional>
#include <string>

#include "core/model/event.hpp"
#include "engine/events/chat_outcome.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

class HistoryDiscord {
 public:
  virtual ~HistoryDiscord() = default;
  virtual void note_history_event(EngineRef engine, const core::Event& event,
                                  const std::optional<ChatterGreeting>& greeting) = 0;
  virtual void notify_discord_perks(EngineRef engine, const core::Event& event) = 0;
  // With a platform, the post links its channel.
  virtual void spawn_discord_post(EngineRef engine, std::optional<core::Platform> platform,
                                  std::optional<std::string> title) = 0;
  // The chatter counts for the loyalty payout to people who chatted.
  virtual void note_active_chatter(EngineRef engine, const core::Event& event) = 0;
};

void note_history_event(EngineRef engine, const core::Event& event, const std::optional<ChatterGreeting>& greeting);
void notify_discord_perks(EngineRef engine, const core::Event& event);
void spawn_discord_post(EngineRef engine, std::optional<core::Platform> platform, std::optional<std::string> title);
// Whether anything here makes the go-live post.
[[nodiscard]] bool discord_post_available(const Engine& engine);
void note_active_chatter(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
