// The bodies of the Studio's lifecycle tasks on the window's thread: opening the
// Studio on the current scene collection, switching to another collection while it
// runs, and closing it in two steps so that the outputs stop and the saves finish
// off the window's thread, plus the status, settings and stream checks.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio {

struct OpenRequest {
  bool load = true;  // false: a blank canvas with one scene "Main", never saved over the collection
  RecoverySlot* previous_session = nullptr;
};

[[nodiscard]] std::expected<StudioStatus, std::string> open_studio(StudioState& state, const StudioContext& context,
                                                                   const OpenRequest& request);

// To the library's current collection. Refused while outputs run; a collection that
// doesn't load leaves the old one running untouched.
[[nodiscard]] std::expected<StudioStatus, std::string> switch_collection(StudioState& state,
                                                                         const StudioContext& context);

// The first close step: every output out of the state, to be stopped off the window's thread.
[[nodiscard]] std::vector<StudioOutput> close_studio_outputs(StudioState& state);
// The second: the collection saved (not a blank canvas) and the Studio closed.
[[nodiscard]] StudioStatus close_studio(StudioState& state, const StudioContext& context, bool keep_session_marker);

// Stops the drained outputs, each on a thread of its own ("corvalith-drain"), waiting at
// most `deadline` for all; those still stopping then are left to finish alone.
void drain_studio_outputs(std::vector<StudioOutput> outputs, std::chrono::milliseconds deadline);

}  // namespace corvalith::studio
