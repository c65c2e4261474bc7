// The window-thread bodies that open, close and report the Studio's direct
// outputs (SRT, RIST, WebRTC): each rides on the output that carries the main
// stream, and the lighter stream can feed one instead.
#pragma once

#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kStudioNotStreaming = "The Studio isn't streaming.";

// The main stream output when active, else the active "main" group, else the
// first active group that isn't vertical; none.
[[nodiscard]] StudioOutput* main_stream_output(StudioState& state);

// `simulcast`: the destination takes the lighter stream when that one runs.
[[nodiscard]] std::expected<json::Value, std::string> open_direct_output(StudioState& state, const std::string& dest,
                                                                         const std::string& url,
                                                                         const std::string& key, bool simulcast);
// On the main stream output and on every group; a name nobody has changes nothing.
void close_direct_output(StudioState& state, const std::string& name);
// The first output that knows the name answers its state; null when none does.
[[nodiscard]] json::Value direct_output_status(StudioState& state, const std::string& name);

}  // namespace corvalith::studio
