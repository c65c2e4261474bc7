// Two readers of saved settings: the program's own VST effect filter as a scene
// collection stores it ("path", "cid", "state" in Base64), registered in the
// process's VST slot table, and the profile name of a video encoder's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

enum class VideoProfile : std::uint8_t { Baseline = 0, Main = 1, High = 2 };

// "baseline" and "main" in any ASCII case; anything else is High.
[[nodiscard]] VideoProfile parse_video_profile(std::string_view name);

// Nothing without both a plug-in file and a class id; a state that isn't canonical
// Base64 loads the plug-in without its saved state.
[[nodiscard]] std::optional<audio_effect::Vst> read_vst_filter_settings(std::string_view source_name,
                                                                        std::string_view filter_name,
                                                                        const json::Value& settings);

}  // namespace corvalith::ziroraraz
