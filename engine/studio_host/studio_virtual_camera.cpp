/*
 * Passes a virtual camera request to the Studio host in a fixed order: name check, lock, host
 * lookup, call. A bad name is answered before any waiting.
 */
#include "engine/studio_host/studio_virtual_camera.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/studio_name_check.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> studio_set_virtual_camera(const Engine& engine, bool on,
                                                                std::optional<std::string> source) {
  if (source) {
    if (auto named = check_studio_name(*source); !named) co_return std::unexpected(std::move(named.error()));
  }
  // Lives until the coroutine ends, so a lock taken below is held through the host's answer.
  studio::LockChain locks(engine.studio_locks());
  if (on) co_await locks.take(studio::StudioLock::StudioSwitch);
  // Looked up after the wait, so a host attached meanwhile is found.
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  co_return from_host(co_await (*host)->set_virtual_camera(on, std::move(source)));
}

}  // namespace corvalith::engine
