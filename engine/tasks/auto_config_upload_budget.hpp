// How much of the measured upload the benchmark's pick may send: the upload keeps a
// quarter spare for audio, the container and the line's own swings, and what is left
// is split between the destinations and any vertical stream, each by its pixel rate.
#pragma once

#include <cstdint>
#include <optional>

#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/outputs/bench_pick.hpp"
#include "studio/settings/auto_config_view.hpp"

namespace corvalith::engine {

[[nodiscard]] studio::UploadBudget bench_upload_budget(const std::optional<studio::AutoConfigUploadCheck>& check,
                                                       const std::optional<studio::StreamOutputInfo>& info,
                                                       std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                       std::uint32_t fps);

}  // namespace corvalith::engine
