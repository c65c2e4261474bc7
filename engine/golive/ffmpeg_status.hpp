// Where the FFmpeg tool stands for go-live: there when it can be found now,
// else what the last request for it left, else missing.
#pragma once

#include "engine/ffmpeg/ffmpeg_state.hpp"
#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

[[nodiscard]] FfmpegState ffmpeg_status(const GoLiveState& state);

}  // namespace corvalith::engine
