// The Studio's health for a diagnostics report: whether it runs and under which
// name, the encoders it offers and the one the stream would use, the sound rate,
// the monitoring device, the canvas and frame rate, and the media engine's
// statistics. Built on the window's thread; the settings come from the state, else
// from the profile's file (read, not kept).
#pragma once

#include <filesystem>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// {"studio_running", "renderer", "encoders", "video_encoder", "sample_rate",
// "monitoring", "canvas", "fps", "stats"}; "stats" null while no engine runs.
[[nodiscard]] json::Value health_snapshot(StudioState& state, const std::filesystem::path& data_folder);

}  // namespace corvalith::studio
