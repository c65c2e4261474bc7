// The captions watch: follows the built-in Studio's live captions and, as the
// scene settings ask, keeps the day's transcript, saves a clip when the streamer
// says "clip that", and runs spoken commands (the break on and off, recording on
// and off, a scene switch). One long-running task, a pass 700 ms after the
// previous one ends; it only reads the captions and never turns them on.
//
//   start_captions_watch(engine);   // once, where the background tasks start
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "core/moments/voice_commands.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

inline constexpr std::int64_t kCaptionsPassMs = 700;
// A sentence still being spoken is read for a scene name only once it stopped changing.
inline constexpr std::int64_t kSentenceSettledMs = 1400;
inline constexpr std::uint32_t kVoiceClipCooldownS = 20;
inline constexpr std::uint32_t kVoiceCommandCooldownS = 5;
inline constexpr std::size_t kHandledSentencesKept = 16;
inline constexpr std::string_view kVoiceClipLabel = "Clip by voice";

struct HandledSentence {
  std::uint64_t sentence_id = 0;
  std::vector<core::VoiceCommand> commands;
};
using HandledCommands = std::deque<HandledSentence>;  // oldest first

// In memory only: after a restart nothing said before is handled.
struct CaptionsWatch {
  std::int64_t line_watermark_ms = 0;  // the newest finished line handled, Unix ms
  std::optional<std::uint64_t> clips_said_seen;
  std::uint64_t sentence_id = 0;
  std::string last_said;
  std::optional<std::int64_t> last_change_ms;  // the engine's steady clock
  HandledCommands handled;
};

// True the first time a command is seen for a sentence, and records it.
[[nodiscard]] bool mark_command_handled(HandledCommands& handled, std::uint64_t sentence_id,
                                        const core::VoiceCommand& command);

// One pass; never fails.
[[nodiscard]] async::Task<void> captions_watch_pass(const engine::Engine& engine, CaptionsWatch& watch);

[[nodiscard]] async::Task<void> run_voice_clip_task(engine::EngineRef engine);

void start_captions_watch(const engine::EngineRef& engine);

}  // namespace corvalith::show
