#include "engine/studio_host/outputs/studio_ndi_output.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/studio_name_check.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> studio_set_ndi_output(const Engine& engine, bool on,
                                                            std::optional<std::string> name) {
  // Checked for a stop too: a bad name is the caller's error whatever it asks.
  if (name) {
    if (auto named = check_studio_name(*name); !named) co_return std::unexpected(std::move(named.error()));
  }
  studio::LockChain locks(engine.studio_locks());
  if (on) {
    co_await locks.take(studio::StudioLock::StudioSwitch);
    if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
  }
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The host takes an empty name as "use the Studio's own".
  co_return from_host(co_await (*host)->set_ndi_output(on, name.value_or(std::string())));
}

}  // namespace corvalith::engine
