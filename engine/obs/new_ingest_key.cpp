/*
 * Changes the ingest's key in a fixed order: refuse while a stream comes in, note who points here,
 * restart the ingest, point those outputs at it again, then restart the go-live reconcile. What
 * was noted before the restart decides which outputs are set up after it.
 */
#include "engine/obs/new_ingest_key.hpp"

#include <optional>
#include <utility>

#include "engine/action_error.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/local_ingest.hpp"
#include "engine/obs/obs_setup.hpp"
#include "engine/obs/obs_setup_status.hpp"

namespace corvalith::engine {

async::Task<EngineResult<void>> new_ingest_key(EngineRef engine) {
  GoLiveState& state = engine->golive();
  if (any_hub_live(state)) {
    co_return std::unexpected(
        EngineError::action(action_error_unprocessable("golive_streaming", "A stream is coming in right now.",
                                                       "Stop streaming first; the key changes between streams.")));
  }
  const std::optional<std::string> address = state.ingest_address.get();
  // Who streamed here with the old key, asked before it changes.
  auto asking = read_obs_setup_status(engine, address);
  const auto before = co_await std::move(asking);
  const bool obs_here = before.points_here;
  const bool vertical_here = before.vertical && before.vertical->points_here;

  auto restarting = restart_local_ingest(engine, ingest_port_of(address));
  // A failed restart ends the work here, before OBS or the reconcile is touched.
  if (auto restarted = co_await std::move(restarting); !restarted) co_return restarted;

  // Kept rather than returned at once, so that a failure with OBS stops neither Aitum Vertical's
  // set-up nor the reconcile below.
  std::optional<EngineError> failed;
  if (obs_here) {
    auto pointing = point_obs_at_ingest(engine);
    if (auto pointed = co_await std::move(pointing); !pointed) failed = std::move(pointed.error());
  }
  if (vertical_here) {
    auto pointing = point_aitum_vertical_at_ingest(engine);
    // The first failure wins: this one is kept only when OBS's set-up gave none.
    if (auto pointed = co_await std::move(pointing); !pointed && !failed) failed = std::move(pointed.error());
  }
  auto reconciling = restart_golive_reconcile(engine);
  co_await std::move(reconciling);
  if (failed) co_return std::unexpected(std::move(*failed));
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
