// The alert queue's store side: its whole state saved after each change, and
// the speech media it let go of deleted.
#pragma once

#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// `queue` is a copy; the caller goes on changing its own.
[[nodiscard]] async::Task<EngineResult<void>> save_alert_queue_job(const Engine& engine, core::AlertQueue queue);

// One transaction per id, in order; a failure is dropped and the next id tried.
[[nodiscard]] async::Task<void> delete_media_list_job(const Engine& engine, std::vector<std::string> ids);

// Not found "media" when no row has the id.
[[nodiscard]] async::Task<EngineResult<void>> delete_media_job(const Engine& engine, std::string id);

}  // namespace corvalith::engine
