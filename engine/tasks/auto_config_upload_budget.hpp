// How much of the measured upload the benchmark's pick may send: the upload keeps a
// quarter spare for audio, the container and the line's own swings, and what is left
// is split between the destinations and any vertical stream, each by its pixel rate.
// The strictest platform among the go-live destinations caps it as well.
#pragma once

#include <cstdint>
#include <optional>

#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/outputs/bench_pick.hpp"
#include "studio/settings/auto_config_view.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] studio::UploadBudget bench_upload_budget(const std::optional<studio::AutoConfigUploadCheck>& check,
                                                       const std::optional<studio::StreamOutputInfo>& info,
                                                       std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                       std::uint32_t fps);

// The platform the Studio's own stream is held to (Twitch's or Kick's cap), or
// none when no such destination is on or service limits are ignored.
[[nodiscard]] std::optional<studio::PlatformBitrateCap> bench_platform_cap(const Engine& engine);

}  // namespace corvalith::engine
