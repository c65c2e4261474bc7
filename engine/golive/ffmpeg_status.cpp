/*
 * Looks for the FFmpeg tool anew on each call, so one that is found wins over any stored state.
 */
#include "engine/golive/ffmpeg_status.hpp"

#include "engine/ffmpeg/find_ffmpeg.hpp"

namespace corvalith::engine {

FfmpegState ffmpeg_status(const GoLiveState& state) {
  if (find_ffmpeg(state.data_folder.get())) return ffmpeg_state::Ready{};
  if (auto stored = state.ffmpeg.get()) return *stored;
  return ffmpeg_state::Missing{};
}

}  // namespace corvalith::engine
