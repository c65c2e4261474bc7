// The sound tracks an output of the own engine carries, from the settings' track
// numbers, where only 1 to 6 count: the first is the output's main mix (mix 0 when
// none counts), the others its extra tracks. A file names its tracks from the
// Studio's track names, one per track number (empty past the list's end).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

void apply_sound_tracks(ziroraraz::OutputRequest& request, std::span<const std::uint8_t> tracks,
                        std::span<const std::string> track_names, bool file);

}  // namespace corvalith::studio
