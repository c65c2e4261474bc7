// The start sequence: the secret store, the environment configuration, the
// engine, the unclean-exit check with the Safe Mode decision, then the local
// server. A failing engine start ends it with the engine's own text, after the
// data folder's path and where it came from; a server
// that can't start shuts the engine down and removes this run's marker, so the
// next start doesn't count it as an unclean exit.
#pragma once

#include <expected>
#include <string>

#include "apps/desktop/start/launch_options.hpp"
#include "base/async/runtime.hpp"
#include "engine/engine.hpp"
#include "server/start/local_server.hpp"

namespace corvalith::desktop {

struct StartedApp {
  std::string api_base;  // "http://127.0.0.1:<port>", whatever address the server listens on
  std::string token;
  engine::EngineRef engine;
};

// Runs on `runtime`, blocking its caller. `options`: tests put in their own binder.
[[nodiscard]] std::expected<StartedApp, std::string> desktop_start(async::Runtime& runtime,
                                                                   const DataFolder& data,
                                                                   bool safe_mode_switch,
                                                                   server::ServerStartOptions options = {});

}  // namespace corvalith::desktop
