// The replay buffer's bodies on the window's thread: turning it on and off, and
// saving what it keeps. The save answers at once: the engine hands over a copy of
// its packets and "corvalith-replay-save" writes the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// What the buffer is started with and where its saves go.
struct ReplayRequest {
  std::filesystem::path folder;
  std::string name_pattern;  // "Replay " and the recordings' pattern
  std::string format;
  std::vector<std::uint8_t> tracks;
  EncoderSettings encoder;
  std::uint32_t seconds = 0;
  std::uint32_t megabytes = 0;  // 512 for a setting of 0
  bool spaces = true;
};

[[nodiscard]] ReplayRequest replay_request(const StudioSettings& settings);

// {"active": true} or {"active": false}. Off never fails.
[[nodiscard]] std::expected<json::Value, std::string> set_replay_buffer(StudioState& state, bool on);
// {"file": null}: the file is written in the background; the buffer's save status
// (`StudioState::replay_saves`, new with each buffer) tells of it once written.
[[nodiscard]] std::expected<json::Value, std::string> save_replay_buffer(StudioState& state);

}  // namespace corvalith::studio
