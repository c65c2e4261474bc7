// Benchmarks only: an engine over a fresh database in a folder of its own,
// built directly (no start-up tasks), and the local server on a port of the
// system's pick; both go, with the folder, when it is destroyed.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "server/start/local_server.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/secret_store.hpp"

namespace bench {

struct BenchServer {
  std::filesystem::path folder;
  corvalith::engine::EngineRef engine;
  corvalith::server::RunningServer server;
  BenchServer() = default;
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;
  ~BenchServer() {
    server.serve_task.abort();
    std::filesystem::remove_all(folder);
  }
};

// None when the database or the server would not start.
inline std::unique_ptr<BenchServer> start_bench_server(corvalith::async::Runtime& runtime, std::string_view name) {
  using namespace corvalith;
  auto s = std::make_unique<BenchServer>();
  s->folder = std::filesystem::temp_directory_path() / fmt::format("corvalith-bench-{}-{}", name, ::getpid());
  std::filesystem::remove_all(s->folder);
  std::filesystem::create_directories(s->folder);
  auto db = store::migrate_database(s->folder);
  if (!db) return nullptr;
  s->engine = std::make_shared<engine::Engine>(engine::EngineParts{
      runtime.executor(), std::make_shared<store::Database>(std::move(*db)), s->folder, engine::EnvConfig{},
      std::make_shared<store::MemorySecrets>(), engine::SettingsState{}});
  server::ServerConfig config;
  config.port = 0;
  auto drains = std::make_shared<async::Semaphore>(server::kLingeringDrains);
  auto started = async::block_on(runtime.executor(), server::run_local_server(config, s->engine, drains));
  if (!started || !*started) return nullptr;
  s->server = std::move(**started);
  return s;
}

}  // namespace bench
