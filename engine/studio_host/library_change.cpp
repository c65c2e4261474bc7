#include "engine/studio_host/library_change.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/held_put_back.hpp"
#include "engine/studio_host/outputs/outputs_guard.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::unique_ptr<studio::LockChain>>> begin_library_change(const Engine& engine,
                                                                                   std::string_view kind,
                                                                                   bool put_back) {
  auto locks = std::make_unique<studio::LockChain>(engine.studio_locks());
  co_await locks->take(studio::StudioLock::StudioSwitch);
  // A running benchmark is told first, even with outputs on too.
  if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
  const std::string_view what = kind == "profiles" ? "profiles" : "scene collections";
  auto idle = co_await refuse_while_outputs_active(engine, what);
  if (!idle) co_return std::unexpected(std::move(idle.error()));
  // Put back on the stage it was made on, before that stage is saved and replaced.
  if (put_back && kind == "collections") {
    auto putting = put_back_held_items(engine);
    co_await std::move(putting);
  }
  co_return std::move(locks);
}

}  // namespace corvalith::engine
