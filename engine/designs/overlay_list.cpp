/*
 * Hands the read of all overlays to run_blocking and awaits that job, passing on its list or its
 * error.
 */
#include "engine/designs/overlay_list.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<core::Overlay>>> list_overlays(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_overlays(db); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
