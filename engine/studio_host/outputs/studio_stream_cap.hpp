// The Studio's own single stream held to its destinations' platforms: the
// strictest bitrate and keyframe limit of a capped platform, H.264 when that
// platform takes nothing else, and no B-frames while a WebRTC destination is
// fed from the main picture. While encode groups run, each group carries its
// own limits and the Studio's cap is lifted. A refused cap is told as a
// notice and sent again at the next chance, on air or not. Every caller holds
// `golive_lock`.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "engine/golive/golive_state.hpp"
#include "studio/lifecycle/encoder_choice.hpp"

namespace corvalith::engine {

class Engine;

// None when service limits are ignored; else the lowest video cap among the
// main-picture destinations switched on of a capped platform (Twitch or Kick
// without Enhanced Broadcasting) that go out over RTMP on the full stream and
// can start; the first in the list on a tie.
[[nodiscard]] std::optional<ServiceCap> main_service_cap(const Engine& engine);

// A WebRTC (WHIP) destination of the main picture can start and is on, or
// stands by for one that is.
[[nodiscard]] bool main_feeds_webrtc(const Engine& engine);

// None: no cap.
[[nodiscard]] std::optional<studio::StreamCap> stream_cap_for(const std::optional<ServiceCap>& limit, bool webrtc);

void forget_stream_cap(GoLiveState& state);

// Sends the cap (or lifts it for the encode groups and plans them again);
// false when there is no Studio to send it to.
[[nodiscard]] async::Task<bool> apply_studio_stream_cap(const Engine& engine);

// Sends it only when nothing is on air yet or the last one was refused; true
// when it was sent.
[[nodiscard]] async::Task<bool> refresh_studio_stream_cap(const Engine& engine);

}  // namespace corvalith::engine
