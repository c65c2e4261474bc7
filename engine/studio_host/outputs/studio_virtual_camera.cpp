/*
 * Passes requests about the virtual camera on to the attached Studio host and gives its answer
 * back as an engine result; without a host they end in the unavailable error. Only the switch has
 * steps before that: the name check for any given source, then, for turning on, the lock and the
 * benchmark check.
 */
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/studio_name_check.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> studio_set_virtual_camera(const Engine& engine, bool on,
                                                                std::optional<std::string> source) {
  // Comes before the lock, so a bad name is refused at once and not after a wait. It holds for
  // turning off too.
  if (source) {
    if (auto named = check_studio_name(*source); !named) co_return std::unexpected(std::move(named.error()));
  }
  // Declared outside the branch, so a lock taken there stays with the chain until the coroutine
  // ends, past the Studio's answer.
  studio::LockChain locks(engine.studio_locks());
  // Turning on starts an output, so it waits its turn and never overlaps a
  // benchmark; turning off is never held up.
  if (on) {
    auto taking = locks.take(studio::StudioLock::StudioSwitch);
    co_await std::move(taking);
    // Asked only once the lock is held, since a benchmark may have begun during the wait.
    if (auto refused = refuse_while_benchmark_runs(engine); !refused) {
      co_return std::unexpected(std::move(refused.error()));
    }
  }
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto asking = (*host)->set_virtual_camera(on, std::move(source));
  co_return from_host(co_await std::move(asking));
}

async::Task<EngineResult<json::Value>> studio_virtual_camera_setup(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The coroutine's own share of the host keeps it alive while the answer is awaited.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->virtual_camera_setup();
  co_return from_host(co_await std::move(asking));
}

async::Task<EngineResult<json::Value>> studio_setup_virtual_camera(const Engine& engine, bool every_app) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->setup_virtual_camera(every_app);
  co_return from_host(co_await std::move(asking));
}

}  // namespace corvalith::engine
