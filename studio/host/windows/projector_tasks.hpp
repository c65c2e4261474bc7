// The projectors on the window's thread: opening one for a request (the program,
// one scene or the multiview, windowed or full screen on a display), closing them all, and the
// user's own close of one window. The list goes to "projectors.json" after every
// change while the Studio's settings keep projectors for the next start.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// Opens the window and adds it to the list: the projector's number, or why not.
// A full-screen projector replaces the others on its display while the settings
// keep one per display.
[[nodiscard]] std::expected<std::uint64_t, std::string> open_projector_now(StudioState& state,
                                                                           const StudioContext& context,
                                                                           const ProjectorReq& request);
// {"id": number} once the list is saved; a failure saves nothing.
[[nodiscard]] std::expected<json::Value, std::string> open_projector_task(StudioState& state,
                                                                          const StudioContext& context,
                                                                          const ProjectorReq& request);
void close_projectors_task(StudioState& state, const std::filesystem::path& data_folder);
// The user closed projector `id`: it leaves the list and the list is saved; an id
// no longer listed changes nothing.
void drop_projector(StudioState& state, std::uint64_t id, const std::filesystem::path& data_folder);

}  // namespace corvalith::studio
