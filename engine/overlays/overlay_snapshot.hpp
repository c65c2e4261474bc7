// What an overlay page is shown when it connects: the overlay as its page
// sees it (never its token) and the state of every live topic its widgets
// draw. Event-log reads run only for an overlay with a widget that shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/design/overlay.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::uint32_t kSnapshotEventRows = 40;
inline constexpr std::size_t kSnapshotEvents = 25;
inline constexpr std::uint32_t kSnapshotChatRows = 50;

// Of the newest events (newest first), those an event list shows, the 25
// newest of them, oldest first.
[[nodiscard]] std::vector<core::Event> recent_listed_events(std::vector<core::Event> newest_first);

// {"overlay": config, "state": {topics}}; a failed event-log read fails it.
[[nodiscard]] async::Task<EngineResult<json::Value>> build_overlay_snapshot(EngineRef engine, core::Overlay overlay);

}  // namespace corvalith::engine
