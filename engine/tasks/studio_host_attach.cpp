#include "engine/tasks/studio_host_attach.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_rollback.hpp"

namespace corvalith::engine {

void attach_studio_host(const EngineRef& engine, std::shared_ptr<studio::StudioHost> host) {
  const bool present = host != nullptr;
  set_studio_host(*engine, std::move(host));
  // Kept with the engine's tasks, so the quit ends it: it waits on the
  // Studio's thread, which stops taking calls at the quit.
  if (present) {
    engine->tasks().keep(
        async::spawn_abortable(engine->executor(), "studio host attached", studio_host_attached_task(engine)));
  }
}

async::Task<void> studio_host_attached_task(EngineRef engine) {
  auto refreshing = refresh_studio_output_info(*engine);
  (void)co_await std::move(refreshing);
  if (!engine->studio().pending_startup_rollback().get()) co_return;
  auto applying = apply_pending_auto_config_rollback(engine);
  co_await std::move(applying);
}

}  // namespace corvalith::engine
