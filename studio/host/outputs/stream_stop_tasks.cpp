/*
 * Ends streams by emptying their slots in the `StudioState`, which holds the outputs. A closed
 * encode group leaves the map first, then wakes whoever waits on its switch signal, and goes last.
 * The start time and the profile are cleared once no stream is active.
 */
#include "studio/host/outputs/stream_stop_tasks.hpp"

#include <mutex>
#include <string>
#include <utility>

#include "studio/lifecycle/studio_saves.hpp"

namespace corvalith::studio {

void stop_stream(StudioState& state) {
  state.encode_groups.clear();
  state.vertical_stream_output.reset();
  state.lighter_stream_output.reset();
  state.lighter_without_b_frames = false;
  state.stream_output.reset();
  state.stream_started_at.reset();
  state.stream_profile.reset();
}

void stop_light_stream(StudioState& state) {
  state.lighter_stream_output.reset();
  state.lighter_without_b_frames = false;
}

void stop_vertical_stream(StudioState& state) { state.vertical_stream_output.reset(); }

void close_encode_group(StudioState& state, std::string_view name, GroupClose how) {
  if (auto at = state.encode_groups.find(std::string(name)); at != state.encode_groups.end()) {
    auto group = std::move(at->second);
    state.encode_groups.erase(at);
    if (how == GroupClose::Switch) {
      {
        // Waiters check the flag under this same lock, so none can miss the wake between its check
        // and its sleep.
        std::lock_guard guard(group.switch_signal->lock);
        group.switch_signal->switching = true;
      }
      group.switch_signal->changed.notify_all();
    }
    // `group` goes here, and its encoder stops with it.
  }
  // Reached for an unknown name too, so leftovers are cleared even when no group was closed.
  if (!any_stream_active(state)) {
    state.stream_started_at.reset();
    state.stream_profile.reset();
  }
}

void save_after_install(StudioState& state, const std::filesystem::path& path) {
  if (!state.stage) return;
  save_studio_files(state.fresh_collection, *state.stage, state.collection_path.value_or(path));
}

}  // namespace corvalith::studio
