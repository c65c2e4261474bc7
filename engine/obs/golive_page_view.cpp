#include "engine/obs/golive_page_view.hpp"

#include <utility>

#include "engine/golive/encode_plan_input.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/obs/obs_setup_status.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

// Read once: a stored profile is kept, as a running encode is never second-guessed here.
async::Task<void> keep_video_profile(const Engine& engine) {
  GoLiveState& state = engine.golive();
  if (state.video_profile.get()) co_return;
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return;
  auto asking = (*host)->settings();
  auto settings = co_await std::move(asking);
  // Past the host's limit the Studio's defaults stand in, as everywhere else.
  state.video_profile.set(video_profile_from_settings(settings.value_or(studio::StudioSettings{})));
}

// Only while the Studio streams for go-live; otherwise, or when it can't say, none.
async::Task<void> keep_outputs_status(const Engine& engine) {
  GoLiveState& state = engine.golive();
  std::optional<json::Value> status;
  if (state.studio_outputs_on.load()) {
    if (auto host = studio_host_or_unavailable(engine)) {
      auto asking = (*host)->outputs_status();
      auto answer = co_await std::move(asking);
      if (answer) status = std::move(*answer);
    }
  }
  state.studio_outputs_status.set(std::move(status));
}

}  // namespace

async::Task<GoLiveView> golive_view(EngineRef engine) {
  auto profiling = keep_video_profile(*engine);
  co_await std::move(profiling);
  auto statusing = keep_outputs_status(*engine);
  co_await std::move(statusing);
  GoLiveView view = golive_status_view(*engine);
  auto asking = read_obs_setup_status(engine, view.ingest);
  view.obs = co_await std::move(asking);
  co_return view;
}

}  // namespace corvalith::engine
