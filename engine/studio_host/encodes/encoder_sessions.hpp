// Whether a bitrate change now would need an encoder session that isn't
// free: a hardware encoder (FFmpeg's or NVIDIA's NVENC) opens a limited
// number at once, and the encode groups, the streams they feed and the
// recording beside them already hold some. A software encoder has no such
// limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/settings/studio_bench.hpp"

namespace corvalith::engine {

class Engine;

// None for a software encoder or on macOS (no session limit to keep); else
// 3, or for NVENC by its driver 3, 5 or 8, lowered by a benchmark of this
// computer's hardware encoder, never below one.
[[nodiscard]] std::optional<std::uint32_t> encoder_session_limit(const studio::StreamOutputInfo& info,
                                                                 const std::optional<studio::PersistedStudioBench>& bench);

// What holds sessions now.
struct SessionUse {
  std::map<std::string, std::size_t> groups;  // running encode group: its renditions
  std::set<std::string> feeds;                   // the groups the running destinations read
  bool hub_live = false;
  std::uint32_t extra = 0;  // the recording and replay buffer beside the stream
};

// True when the sessions in use reach the limit, or can't be counted.
[[nodiscard]] bool sessions_full(std::uint32_t limit, const SessionUse& use);

// The same for the engine now; false without the Studio's report of its encoder.
[[nodiscard]] bool encoder_session_full(const Engine& engine);

}  // namespace corvalith::engine
