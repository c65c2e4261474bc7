// A platform going live or off air: the live map, the stream that begins with
// the first platform and ends with the last, the viewer counts, the stream's
// health record and the follow-ups of each platform. The caller goes on with
// the closing stages afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value_fwd.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::engine {

// The stream's health record id: "stream-" and the receive time in ms.
[[nodiscard]] std::string stream_record_id(std::int64_t received_at);

// The record a stream opens: the Studio's canvas, frame rate, encoder and sound rate
// from its health snapshot, the program's own figures for what it doesn't say (all
// of them without a Studio: `studio_health` none).
[[nodiscard]] store::StreamHealthRecord stream_record_opening(std::int64_t received_at,
                                                              const json::Value* studio_health);

[[nodiscard]] async::Task<void> handle_stream_online(EngineRef engine, const core::Event& event);
[[nodiscard]] async::Task<void> handle_stream_offline(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
