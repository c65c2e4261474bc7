#include "apps/desktop/studio/session_marker_loop.hpp"

#include <optional>
#include <utility>

#include "base/async/runtime.hpp"
#include "studio/host/reads/session_snapshot_task.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/lifecycle/studio_saves.hpp"

namespace corvalith::desktop {

async::Task<void> run_session_marker_loop(std::shared_ptr<async::WindowLoop> loop, std::filesystem::path data_folder,
                                          std::chrono::steady_clock::duration every) {
  // What the marker was last told; none: no Studio open, as at start-up, where the
  // left marker has just been taken away.
  std::optional<studio::Recovered> written;
  for (;;) {
    co_await async::sleep_for(every);
    auto body = [](studio::StudioState& s) { return studio::session_snapshot_task(s); };
    auto snapshot = co_await studio::run_studio_task(*loop, std::move(body));
    if (!snapshot || *snapshot == written) continue;
    studio::write_studio_activity(data_folder, *snapshot);
    written = std::move(*snapshot);
  }
}

}  // namespace corvalith::desktop
