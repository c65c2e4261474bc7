// The live alerts on their way to the page, and the streamer's answer to one:
// every raised, changed or cleared alert goes out as one "live_alert" frame on
// the live bus; silencing a mic alert keeps it from coming back this stream.
#pragma once

#include <string_view>
#include <vector>

#include "core/show/live_watch.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

inline constexpr std::string_view kMicAlertRule = "id: a mic alert (mic:muted:… or mic:quiet:…).";

[[nodiscard]] engine::FrameText live_alert_frame(const core::LiveAlert& alert);
void publish_live_alerts(const engine::Engine& engine, const std::vector<core::LiveAlert>& alerts);

// False (and nothing changes) for an id that isn't a mic alert's. A standing
// alert is withdrawn on the page, after the lock.
[[nodiscard]] bool silence_live_alert(const engine::Engine& engine, std::string_view id);

}  // namespace corvalith::show
