// A platform going live or off air: the live map, the stream that begins with
// the first platform and ends with the last, the viewer counts, the stream's
// health record and the follow-ups of each platform. The caller goes on with
// the closing stages afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The stream's health record id: "stream-" and the receive time in ms.
[[nodiscard]] std::string stream_record_id(std::int64_t received_at);

[[nodiscard]] async::Task<void> handle_stream_online(EngineRef engine, const core::Event& event);
[[nodiscard]] async::Task<void> handle_stream_offline(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
