// Moderation that happened on a platform: a deleted chat message, or a user
// whose messages were cleared or who was banned. The program forgets what it
// still holds of the message or the user (recent chat and the highlight,
// queued and held speech, the speech of waiting alerts, the user's last day of
// logged chat) and tells the overlays to take it off screen.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<void> handle_deleted_message(EngineRef engine, const core::Event& event,
                                                       std::string message_id);
[[nodiscard]] async::Task<void> handle_moderated_user(EngineRef engine, const core::Event& event,
                                                      const core::Actor& user);

}  // namespace corvalith::engine
