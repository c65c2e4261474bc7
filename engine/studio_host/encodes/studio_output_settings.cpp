/*
 * Gives the video profile go-live plans with. While the Studio's outputs are off, it reads the
 * current settings and keeps the resulting profile in the engine's state; while they are on, or
 * when the settings can't be read, it answers the kept profile, or the default one.
 */
#include "engine/studio_host/encodes/studio_output_settings.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/golive/encode_plan_input.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

async::Task<golive::VideoProfile> read_studio_output_settings(const Engine& engine) {
  GoLiveState& state = engine.golive();
  if (!state.studio_outputs_on.load()) {
    if (auto host = studio_host_or_unavailable(engine)) {
      auto asking = (*host)->settings();
      auto settings = co_await std::move(asking);
      if (settings) {
        auto profile = video_profile_from_settings(*settings);
        state.video_profile.set(profile);
        co_return profile;
      }
    }
  }
  co_return state.video_profile.get().value_or(golive::VideoProfile{});
}

}  // namespace corvalith::engine
