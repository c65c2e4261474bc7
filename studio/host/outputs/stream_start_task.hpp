// Starting the Studio's main stream on the window's thread: the encoder settings
// under the destinations' cap, the stream delay's memory cap, the engine output
// with its own push to the server, the frame rate the settings ask for, and the
// output's status as the answer. A second start reports the running stream.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "golive/flv/stream_metadata.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::studio {

struct StreamStart {
  std::string server;
  std::string key;  // never logged
  std::vector<ziroraraz::ExtraQuality> qualities;
};

[[nodiscard]] std::expected<json::Value, std::string> start_stream(StudioState& state, StreamStart start);

// One stream output's status object, "seconds" counted from `started_at`.
[[nodiscard]] json::Value stream_output_status(const StudioOutput& output,
                                               std::optional<std::chrono::steady_clock::time_point> started_at);

// The onMetaData record the hub hands every reader first, for an encode of the
// canvas at its rate divided by `rate_divisor`.
[[nodiscard]] golive::StreamMetadata stream_header(const Canvas& canvas, const EncoderSettings& encoder,
                                                   std::uint32_t rate_divisor);

// The picture rate a live stream can take on a canvas of `canvas_fps`: the
// divisor of the canvas's rate, or the sentence that refuses it.
[[nodiscard]] std::expected<std::uint32_t, std::string> live_rate_divisor(std::uint32_t canvas_fps,
                                                                         std::uint32_t wanted_fps);

}  // namespace corvalith::studio
