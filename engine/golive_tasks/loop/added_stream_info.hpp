// Destinations added to a stream that is already live get the title and
// category the others went live with: the newest stream info, when it is
// recent and some platform took it, is given to their platforms; then, while
// the stream lasts, YouTube's waiting info is tried on its live broadcast
// every 15 s, 20 times at most. Runs on its own and reports only to the log.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/streaminfo/stream_info_youtube_pending.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

// Older stream info is no longer this stream's.
inline constexpr std::int64_t kAddedInfoRecentMs = 12LL * 60 * 60 * 1000;

async::Task<void> added_stream_info_task(std::vector<core::Platform> platforms, EngineRef engine, bool youtube_added,
                                         std::chrono::milliseconds wait = kYoutubePendingWait);

// The platforms of `added` (custom servers have none), in order; nothing runs without one.
void spawn_added_stream_info(EngineRef engine, const std::vector<golive::DestinationConfig>& added);

}  // namespace corvalith::engine
