// The texts the program itself has just read aloud (alerts, chat text-to-speech),
// one list for the whole process: a voice command heard in one of them came from
// the speakers, not from the streamer, so a viewer can't run commands by having
// them read out.
//
//   remember_spoken_text(tts_text, now_ms);
//   if (command_matches_spoken_text(command, scenes, now_ms)) { /* ignore it */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/moments/voice_commands.hpp"

namespace corvalith::core {

inline constexpr std::size_t kSpokenTextsKept = 50;
inline constexpr std::int64_t kSpokenTextKeepMs = 180'000;

void remember_spoken_text(std::string_view text, std::int64_t now_ms);

// True when one of the texts read aloud in the last 180 s would give the same command.
[[nodiscard]] bool command_matches_spoken_text(const VoiceCommand& command, std::span<const std::string> scenes,
                                               std::int64_t now_ms);

}  // namespace corvalith::core
