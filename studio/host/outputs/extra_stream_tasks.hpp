// Starting the Studio's two extra streams into go-live's local ingest on the
// window's thread: the vertical canvas as a stream of its own, and the lighter
// copy of the main picture (at most 720 lines and 3,000 kbit/s) for the
// destinations that take it. A start while the stream runs leaves it running;
// stopping them is stream_stop_tasks'.
//
//   auto started = start_vertical_stream(state, {.server = address, .key = key + "v"});  // false: no picture
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/lifecycle/stream_request.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

inline constexpr std::uint32_t kLightStreamHeight = 720;
inline constexpr std::uint32_t kLightStreamMaxKbps = 3000;

// True once the vertical stream runs; false when the open collection has no
// vertical picture (nothing starts then).
[[nodiscard]] std::expected<bool, std::string> start_vertical_stream(StudioState& state, const StreamStart& start);

[[nodiscard]] std::expected<void, std::string> start_light_stream(StudioState& state, const StreamStart& start);

// The lighter stream's picture on a canvas of `width` by `height`: 720 lines
// high and an even width at the canvas's shape when the canvas is taller, else
// the canvas's own size.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> light_stream_size(std::uint32_t width, std::uint32_t height);

// The settings' stream encoder made lighter for a canvas: its picture size above,
// at most 3,000 kbit/s, and without B-frames when a destination can't carry them.
// The destinations' bitrate cap doesn't reach it.
[[nodiscard]] EncoderSettings lighter_encoder_settings(const StudioSettings& settings, const Canvas& canvas,
                                                       bool no_b_frames);

// An extra stream's request: no further qualities, and the VOD track only when
// `vod` and the settings both ask for it.
[[nodiscard]] StreamRequest extra_stream_request(const StudioSettings& settings, EncoderSettings encoder, bool vod);

}  // namespace corvalith::studio
