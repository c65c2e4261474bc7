// A big moment of a live event (a large tip or gift, a big raid, a first chat
// ...): pinned in the moments lane, and when it calls for a marker and the
// moments settings want markers, handed to the Studio tools' marker step and
// waited for; and a live chat message counted toward a chat spike, whose
// marker is waited for the same way.
#pragma once

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// `first_chat`: this chat message is the chatter's first on record.
[[nodiscard]] async::Task<void> mark_big_moment(EngineRef engine, const core::Event& event, bool first_chat);

// Only while the moments settings want markers and a stream is on somewhere.
[[nodiscard]] async::Task<void> mark_chat_spike(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
