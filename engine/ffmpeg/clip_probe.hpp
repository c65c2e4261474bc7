// What FFmpeg says about a clip when asked to read it with no output: its
// length, picture size and rate, and whether it has sound and picture, read
// from the text FFmpeg writes to standard error.
//
//   auto facts = co_await probe_clip(ffmpeg, clip);   // 422 errors as ActionError
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/action_error.hpp"

namespace corvalith::engine {

struct ClipFacts {
  std::optional<std::uint64_t> duration_ms;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  bool has_audio = false;
  bool has_video = false;
  std::optional<float> fps;
  double start_s = 0;
  bool operator==(const ClipFacts&) const = default;
};
CORVALITH_JSON_RECORD(ClipFacts);  // absent facts are written as null

[[nodiscard]] ClipFacts parse_probe_output(std::string_view text);

// "-hide_banner", "-nostdin" and the clip's input arguments: no output, so
// FFmpeg only describes the input.
[[nodiscard]] std::vector<std::string> probe_args(const std::filesystem::path& clip);

// At most 30 s; FFmpeg's exit status is not looked at (with no output it
// always complains).
[[nodiscard]] async::Task<std::expected<ClipFacts, ActionError>> probe_clip(std::filesystem::path ffmpeg,
                                                                            std::filesystem::path clip);

}  // namespace corvalith::engine
