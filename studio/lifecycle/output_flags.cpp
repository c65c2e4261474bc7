/*
 * Folds the Studio's recording and replay state into one atomic byte, so a reader on another
 * thread gets both answers from a single load and doesn't touch StudioState.
 */
#include "studio/lifecycle/output_flags.hpp"

#include <algorithm>
#include <atomic>

namespace corvalith::studio {

namespace {
std::atomic<std::uint8_t> g_flags{0};
}

void refresh_output_flags(const StudioState& state) {
  std::uint8_t flags = 0;
  const bool recording = (state.recording && state.recording->active()) ||
                         std::ranges::any_of(state.source_recordings, [](const SourceRecording& r) { return r.output.active(); });
  if (recording) flags |= kRecordingRunning;
  // A buffer that holds a failure text counts as not running.
  if (state.replay_buffer && !state.replay_buffer->failure_text()) flags |= kReplayBufferRunning;
  g_flags.store(flags, std::memory_order_release);
}

std::uint8_t output_flags() { return g_flags.load(std::memory_order_acquire); }

}  // namespace corvalith::studio
