// Turning the built-in Studio's stream on and off for going live: under the
// go-live and outputs locks (a start also takes the Studio switch lock), the
// encode groups planned for the enabled destinations, each into its hub, or
// when none is planned the Studio's main stream into the program's own local
// ingest; the recording and replay buffer that follow the stream as the
// settings ask, without a go-live session the vertical and lighter streams
// beside it, and the notes of what didn't follow. Every route, the
// obs-websocket server and the show come here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

class Engine;

// A start answers the Studio's stream status, with "also" (and "also_detail")
// when something that goes with the stream didn't start; a stop answers null,
// or {"also": note}.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_set_streaming(const Engine& engine, bool on);
// The same for a caller that holds the outputs and stream-switch locks in
// `held` (refused without them); the show is told of the new or stopped stream.
[[nodiscard]] async::Task<EngineResult<json::Value>> switch_studio_outputs(const Engine& engine,
                                                                           studio::LockChain& held, bool on);

// The recording and the replay buffer following the stream's start or stop; one
// sentence per part that didn't follow, joined by a space; none when all did.
[[nodiscard]] async::Task<std::optional<std::string>> apply_stream_companions(
    std::shared_ptr<studio::StudioHost> host, const studio::StudioSettings& settings, bool starting);

// Up to 60 characters stay the summary; a longer text gives `short_text` as the
// summary and itself as the detail.
[[nodiscard]] std::pair<std::optional<std::string>, std::optional<std::string>> shorten_status_text(
    std::optional<std::string> text, std::string_view short_text);

inline constexpr std::string_view kStreamNotesShort = "Part of what goes with the stream didn't start";

}  // namespace corvalith::engine
