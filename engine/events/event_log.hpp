// The event log as the page reads it: a page of logged events, newest first,
// hidden ones included, and the replay of a logged event that showed an alert.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/error.hpp"

namespace corvalith::store {
class Database;
}

namespace corvalith::engine {

class Engine;

// At most `limit` events below `before` (every one without it), of the kinds
// named (every kind when none), each with its log number.
[[nodiscard]] async::Task<EngineResult<std::vector<std::pair<std::int64_t, core::Event>>>> event_log_page(
    std::shared_ptr<store::Database> db, std::optional<std::int64_t> before, std::uint32_t limit,
    std::vector<std::string> kinds);

// The logged event queued again as a replay, without its source id and
// time; only one that showed an alert.
[[nodiscard]] async::Task<EngineResult<void>> replay_logged_event(Engine& engine, std::string id);

}  // namespace corvalith::engine
