// The Studio's statistics in one document, for the page and the engine: the
// engine's load, the scene on air, the undo labels, the canvas, every output, the
// free space under the recording folder, capture and source health, the remux job,
// the collection and profile in use, and the sound loops the mixer cuts. Built on
// the window's thread from the borrowed Studio state; it changes nothing there.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// "Start the Studio first." while no Studio is open; never a partial document.
[[nodiscard]] std::expected<json::Value, std::string> studio_stats_document(const std::filesystem::path& data_folder,
                                                                           StudioState& state);

// The folder itself when it exists, else its nearest existing parent, else the
// folder unchanged: a recording folder not made yet still has a disk under it.
[[nodiscard]] std::filesystem::path nearest_existing_folder(const std::filesystem::path& folder);

}  // namespace corvalith::studio
