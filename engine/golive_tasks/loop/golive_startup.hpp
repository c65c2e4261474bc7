// Going live at engine start: the working settings loaded, the local RTMP
// ingest opened on 127.0.0.1 (for an external OBS and the Studio's vertical
// and lighter streams) and the go-live main loop started. Never fails
// towards its caller: a problem is logged and the engine runs without them.
//
//   co_await golive_startup(engine, 1935);
//   auto url = co_await golive_ingest_url(engine);   // "rtmp://127.0.0.1:1935/live" and the key
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/golive/ingest_address.hpp"

namespace corvalith::engine {

// Port 0: any free port; otherwise the configured one (a free one when it is taken).
async::Task<void> golive_startup(EngineRef engine, std::uint16_t port);

// "golive_off" (422) while the local ingest isn't running.
async::Task<EngineResult<IngestUrl>> golive_ingest_url(EngineRef engine);
// The same address with the vertical picture's key.
async::Task<EngineResult<IngestUrl>> golive_vertical_ingest_url(EngineRef engine);

// At engine shut-down: the ingest closes, the main loop ends, every destination
// stops, the hubs go. Their tasks hold the engine and park on it, so each is
// waited for, within `limit` in all: the tasks still running then.
std::size_t golive_shutdown(Engine& engine, std::chrono::milliseconds limit);

}  // namespace corvalith::engine
