// Opening a video encoder: the FFmpeg encoder name (libx264 when the settings ask
// for the software encoder, else the engine's choice), its command line, a frame
// queue of about 96 MiB of pictures, and the new OutputEncoder around the process.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "ziroraraz/encode/output_encoder.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] EngineResult<std::unique_ptr<OutputEncoder>> open_video_encoder(const VideoEncodeSettings& settings,
                                                                              bool count_skips_in_engine);
// For outputs, extra qualities, rebuilds and picture changes: checks the settings first.
[[nodiscard]] EngineResult<EncoderSlot> open_output_video_encoder(const VideoEncodeSettings& settings);
[[nodiscard]] EngineResult<EncoderSlot> open_benchmark_video_encoder(const VideoEncodeSettings& settings,
                                                                     std::optional<std::string> name, bool blocking,
                                                                     std::uint32_t capacity,
                                                                     std::shared_ptr<std::atomic<bool>> cancel);

}  // namespace corvalith::ziroraraz
