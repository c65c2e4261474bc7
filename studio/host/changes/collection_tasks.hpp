// The bodies of the Studio's lifecycle tasks on the window's thread: opening the
// Studio on the current scene collection, switching to another collection while it
// runs, and closing it in two steps so that the outputs stop and the saves finish
// off the window's thread, plus the status, settings and stream checks.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/studio/library.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio {

// The display names of the library's current collection and profile (their ids
// when the entry is missing).
[[nodiscard]] std::string collection_name_of(const store::Library& library);
[[nodiscard]] std::string profile_name_of(const store::Library& library);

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

// Whether installing a collection named `first` over the one named `second` touches
// what is open: equal names and the flag, or no Studio open, or the open Studio
// loaded from the collection of that name.
[[nodiscard]] bool collection_check(const StudioState& state, std::string_view first, std::string_view second,
                                    bool flag);

// After an install rewrote the collection's file: the Studio (when open) switches to
// it, else only its name and file are noted for the next open.
[[nodiscard]] std::expected<void, std::string> reload_collection(StudioState& state, const StudioContext& context,
                                                                 const std::filesystem::path& fallback_old_path,
                                                                 const std::filesystem::path& new_path,
                                                                 const std::string& new_name);

// The first close step: every output out of the state, to be stopped off the window's thread.
[[nodiscard]] std::vector<StopAction> close_studio_outputs(StudioState& state);
// The second: the views released, the collection saved (not a blank canvas) and the
// Studio closed, its engine with it.
[[nodiscard]] StudioStatus close_studio(StudioState& state, const StudioContext& context, bool keep_session_marker);

// Runs every stop action at once, each on a thread of its own ("corvalith-drain"), and
// waits at most `deadline` for all. True when each reported its end in time; those still
// stopping then are left to finish alone.
[[nodiscard]] bool drain_studio_outputs(std::vector<StopAction> actions, std::chrono::milliseconds deadline);

// The views, the projectors, the undo history and the live captions go; none of them
// may outlive the engine they draw from.
void release_studio_views(StudioState& state);

}  // namespace corvalith::studio
