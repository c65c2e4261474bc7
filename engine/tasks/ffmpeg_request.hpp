// Asking for FFmpeg, which the vertical cut needs. Where the program offers a
// copy of its own to download, a request that finds none starts that
// download; this system takes FFmpeg from its packages instead, so such a
// request leaves "unsupported" (the go-live frame shows it) and logs how to
// get the tool. Found after all, it reads as ready.
#pragma once

#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/ffmpeg/ffmpeg_state.hpp"

namespace corvalith::engine {

[[nodiscard]] EngineResult<FfmpegState> request_ffmpeg(Engine& engine);

}  // namespace corvalith::engine
