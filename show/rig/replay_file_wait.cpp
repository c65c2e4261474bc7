/*
 * Polls the rig's last replay path until it differs from the one known before the save, then
 * starts the vertical clip from it. If that never happens, one log line is the only result.
 */
#include "show/rig/replay_file_wait.hpp"

#include <filesystem>
#include <utility>

#include "base/log.hpp"
#include "engine/clock.hpp"
#include "engine/tasks/vertical_clip.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {
constexpr base::LogTarget kLog{"corvalith_show::rig"};
}

async::Task<void> wait_for_replay_file(engine::EngineRef engine, std::optional<std::string> before) {
  // Sleeps before each look, the first included, so giving up takes at least 40 x 500 ms = 20 s.
  for (std::uint32_t attempt = 1; attempt <= kReplayFileChecks; ++attempt) {
    auto& clock = engine->clock();
    auto sleeping = clock.sleep_until_steady_ms(clock.steady_ms() + kReplayFileEvery.count());
    co_await std::move(sleeping);
    auto reading = rig_last_replay_path(*engine);
    auto path = co_await std::move(reading);
    // A look without a path just uses up an attempt. When before is empty, the first path found
    // counts as new.
    if (path && path != before) {
      engine::vertical_clip_prepare(*engine, std::filesystem::path(*path));
      co_return;
    }
  }
  base::log_info(kLog, "no vertical clip: the replay's file didn't show up");
}

}  // namespace corvalith::show
