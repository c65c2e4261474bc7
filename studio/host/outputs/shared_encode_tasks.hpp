// One encode for the recording and the stream: whether the Studio's settings let them
// share it now, and the starts that put the one on the other's running engine
// output — a stream on the recording's encoder (pushing to its own server or feeding
// a go-live hub) and a recording on the stream's. The records they make end only
// their own part of the output; the last one stops it.
//
//   if (!recording_apart_now(state, settings, stream_request, settings.fps))
//     auto stream = stream_on_recording_encoder(*state.stage, *state.recording, push, request.encoder);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "golive/hub/media_hub.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/outputs/own_push.hpp"

namespace corvalith::studio {

// Why the recording keeps an encoder of its own beside a stream started with
// `stream` at `stream_fps` on the Studio's canvas; none when one encode serves both.
[[nodiscard]] std::optional<std::string> recording_apart_now(StudioState& state, const StudioSettings& settings,
                                                             const StreamRequest& stream, std::uint32_t stream_fps);

// Where a stream on the recording's encoder sends its packets: to its own server, or
// into a hub that go-live reads.
using SharedStreamDestination = std::variant<PushSettings, std::shared_ptr<golive::MediaHub>>;

// The stream takes the running recording's packets: refused with "Only a running
// recording's encoder can be shared with a stream." for anything else, with the
// server address's sentence for a bad address, and with "Corvalith's own engine
// couldn't start: " and the engine's text when the engine won't attach it. The
// encoder takes the stream's bitrate (the recording's with it).
[[nodiscard]] std::expected<StudioOutput, std::string> start_shared_stream(StudioOutput& recording,
                                                                           SharedStreamDestination destination,
                                                                           const EncoderSettings& encoder,
                                                                           const Canvas& canvas);

// As start_shared_stream, for a recording that runs in the stage's own engine, else
// "The recording runs in another collection.".
[[nodiscard]] std::expected<StudioOutput, std::string> stream_on_recording_encoder(Stage& stage,
                                                                                   StudioOutput& recording,
                                                                                   SharedStreamDestination destination,
                                                                                   const EncoderSettings& encoder);

// A recording into `file` on the running stream's encoder: "The stream runs in
// another collection." when the stream isn't in the stage's engine, "Only a
// running stream's encoder can be shared with a recording." for a record that
// isn't a stream, else the engine's text when it can't start the file.
[[nodiscard]] std::expected<StudioOutput, std::string> record_on_stream_encoder(Stage& stage, StudioOutput& stream,
                                                                                const std::filesystem::path& file);

}  // namespace corvalith::studio
