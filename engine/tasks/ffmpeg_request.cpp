/*
 * Looks for the tool afresh on each request and, when it is missing, records that in the shared
 * go-live state before answering. The log line and the status publication happen just on a change
 * of that state.
 */
#include "engine/tasks/ffmpeg_request.hpp"

#include "base/log.hpp"
#include "engine/ffmpeg/find_ffmpeg.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith::engine::ffmpeg"};
}  // namespace

EngineResult<FfmpegState> request_ffmpeg(Engine& engine) {
  auto& state = engine.golive();
  const auto data = state.data_folder.get();
  if (find_ffmpeg(data)) return FfmpegState{ffmpeg_state::Ready{}};
  // The search above runs even without a folder, so a missing folder is an error only when nothing
  // was found.
  if (!data) return std::unexpected(EngineError::unavailable("the data folder isn't known yet"));
  const FfmpegState unsupported{ffmpeg_state::Unsupported{}};
  // Comparing and storing in one update means that of two requests at once only one sees a change.
  const bool changed = state.ffmpeg.update([&](std::optional<FfmpegState>& s) {
    const bool was = s == unsupported;
    s = unsupported;
    return !was;
  });
  if (changed) {
    base::log_info(kLog,
                   "FFmpeg wasn't found and isn't downloaded on this system: install it from the system's packages");
    publish_golive_status(engine);
  }
  return unsupported;
}

}  // namespace corvalith::engine
