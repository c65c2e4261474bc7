// A whole engine for a benchmark, on a fresh data folder of its own, and the
// two ends of an event burst: pushing events into the intake and waiting for
// the live socket's "event" frames they become.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/runtime.hpp"
#include "core/model/event.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "store/secrets/secret_store.hpp"

namespace bench {

inline std::filesystem::path fresh_folder(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("corvalith-bench-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

struct StartedEngine {
  std::unique_ptr<corvalith::async::Runtime> runtime;
  corvalith::engine::EngineRef engine;  // null when the start failed
};

inline StartedEngine start_bench_engine(const std::filesystem::path& folder) {
  StartedEngine s{std::make_unique<corvalith::async::Runtime>(), nullptr};
  auto engine = corvalith::async::block_on(
      s.runtime->executor(), corvalith::engine::engine_start(corvalith::engine::EnvConfig{}, folder,
                                                             std::make_shared<corvalith::store::MemorySecrets>()));
  if (engine && *engine) s.engine = **engine;
  return s;
}

// Shuts the engine down as the quit does, then the runtime, then removes the folder.
inline void stop_bench_engine(StartedEngine& s, const std::filesystem::path& folder) {
  if (s.engine) corvalith::engine::engine_shutdown(*s.engine);
  s.engine.reset();
  s.runtime.reset();
  std::filesystem::remove_all(folder);
}

inline corvalith::async::Task<void> push_all(corvalith::engine::EngineRef engine,
                                             std::vector<corvalith::core::Event> events) {
  for (auto& e : events) {
    auto pushing = corvalith::engine::push_engine_event(*engine, std::move(e));
    (void)co_await std::move(pushing);
  }
}

// Until `n` "event" frames went out. Frames end with their type; a search
// through each whole frame (the queue frame holds every waiting alert) would
// cost more than the road.
inline corvalith::async::Task<void> wait_events(corvalith::engine::LiveReceiver rx, int n) {
  int seen = 0;
  while (seen < n) {
    auto receiving = rx.recv();
    auto frame = co_await std::move(receiving);
    if (!frame) co_return;
    if ((**frame).ends_with(",\"type\":\"event\",\"v\":1}")) ++seen;
  }
}

}  // namespace bench
