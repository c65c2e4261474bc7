// The local RTMP ingest that OBS and the Studio's own streams publish into:
// bound on 127.0.0.1 with the key's three routes (the main picture, the key
// with "v" for the vertical one, with "l" for the light one), its accept loop
// kept in the go-live state. The start-up opens it once; a new key restarts it.
//
//   auto restarted = restart_local_ingest(engine);   // a new key, the same port when it binds
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/ingest/ingest_server.hpp"

namespace corvalith::engine {

// At `port`, else at a port the system picks; the first bind's error is dropped.
[[nodiscard]] std::expected<golive::IngestServer, std::error_code> bind_local_ingest(EngineRef engine,
                                                                                     std::uint16_t port,
                                                                                     const std::string& key);
// Starts the accept loop and keeps it, ending the one before; false once the
// go-live state has shut down (the loop is stopped again then).
bool run_local_ingest(EngineRef engine, golive::IngestServer server);

// The port of an ingest address ("rtmp://127.0.0.1:1935/live") as a server
// address reads it; 1935 without an address or when it doesn't read.
[[nodiscard]] std::uint16_t ingest_port_of(std::optional<std::string_view> address);

// A new ingest key, and the ingest bound again at `port` with it, under the
// OBS set-up lock: the old key, its vertical and light keys stop working at once.
[[nodiscard]] async::Task<EngineResult<void>> restart_local_ingest(EngineRef engine, std::uint16_t port);

}  // namespace corvalith::engine
