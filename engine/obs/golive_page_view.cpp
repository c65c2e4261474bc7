#include "engine/obs/golive_page_view.hpp"

#include <utility>

#include "engine/golive_tasks/golive_status.hpp"
#include "engine/obs/obs_setup_status.hpp"

namespace corvalith::engine {

async::Task<GoLiveView> golive_view(EngineRef engine) {
  GoLiveView view = golive_status_view(*engine);
  auto asking = read_obs_setup_status(engine, view.ingest);
  view.obs = co_await std::move(asking);
  co_return view;
}

}  // namespace corvalith::engine
