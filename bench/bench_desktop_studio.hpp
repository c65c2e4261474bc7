// The desktop's Studio host for a benchmark: an engine of its own on a fresh
// data folder, the Studio's tasks on a window thread, and the Studio open on
// the benchmarks' collection (50 scenes, 500 sources) or one of its own, composing.
#pragma once

#include <fmt/core.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/runtime.hpp"
#include "base/testing/window_thread.hpp"
#include "bench/bench_engine.hpp"
#include "bench/studio_collection.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/engine_parts.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/db/database.hpp"
#include "store/db/migrate.hpp"
#include "store/durable/save_worker.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/studio/library.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/services/built_services.hpp"

namespace bench {

struct BenchStudio {
  std::filesystem::path data;
  std::unique_ptr<corvalith::async::Runtime> runtime;
  std::shared_ptr<corvalith::engine::Engine> engine;
  std::shared_ptr<corvalith::base::testing::WindowThread> window;
  std::shared_ptr<corvalith::desktop::DesktopStudio> host;
};

inline void write_studio_file(const std::filesystem::path& data, corvalith::store::LibraryKind kind,
                              const std::string& text) {
  const auto file = corvalith::store::studio_file_path(data, kind, "untitled");
  std::filesystem::create_directories(file.parent_path());
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// What the program gives its Studio's stages: the kinds it knows and its workers.
inline corvalith::studio::StageServices program_services() {
  using namespace corvalith;
  return {.kinds = std::make_shared<const studio::StudioKindCatalogue>(), .studio = studio::built_studio_services()};
}

// The Studio open on `collection` (the benchmarks' one when not given) with the
// profile `profile(data folder)` gives (its JSON text), its engine composing and
// settled, the engine on `clock` (the system's when null), the stage given
// `services` (the program's kinds and workers, or none); nothing when it didn't
// open.
inline std::optional<BenchStudio> open_bench_studio(
    const std::string& name, const std::function<std::string(const std::filesystem::path&)>& profile,
    std::size_t workers, const std::string& collection = collection_text(),
    std::shared_ptr<corvalith::engine::Clock> clock = nullptr, corvalith::studio::StageServices services = {}) {
  using namespace corvalith;
  BenchStudio s;
  s.data = fresh_folder(name);
  write_studio_file(s.data, store::LibraryKind::Collections, collection);
  write_studio_file(s.data, store::LibraryKind::Profiles, profile(s.data));

  s.runtime = std::make_unique<async::Runtime>(async::RuntimeOptions{.workers = workers});
  auto db = store::migrate_database(s.data);
  if (!db) return std::nullopt;
  s.engine = std::make_shared<engine::Engine>(engine::EngineParts{
      s.runtime->executor(), std::make_shared<store::Database>(std::move(*db)), s.data, engine::EnvConfig{},
      std::make_shared<store::MemorySecrets>(), engine::SettingsState{}, std::move(clock)});
  s.window = std::make_shared<base::testing::WindowThread>();
  std::shared_ptr<async::WindowLoop> loop(s.window, &s.window->loop);
  s.host = std::make_shared<desktop::DesktopStudio>(loop, studio::StudioContext{s.data, std::move(services)});
  engine::set_studio_host(*s.engine, s.host);
  auto opened = async::block_on(s.runtime->executor(), s.host->ensure_open());
  if (!opened || !*opened) {
    fmt::print(stderr, "the Studio didn't open\n");
    return std::nullopt;
  }
  auto compose = [](studio::StudioState& st) {
    return st.stage && studio::ensure_engine_running(*st.stage).has_value();
  };
  (void)async::block_on(s.runtime->executor(), studio::run_studio_task(s.window->loop, std::move(compose)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return s;
}

// Closes the Studio, lets its saves finish, then ends the runtime and removes
// the data folder.
inline void close_bench_studio(BenchStudio& s) {
  using namespace corvalith;
  (void)async::block_on(s.runtime->executor(), s.host->close());
  store::wait_for_saves(std::chrono::seconds(10));
  engine::set_studio_host(*s.engine, nullptr);
  s.host.reset();
  s.runtime->shutdown();
  std::filesystem::remove_all(s.data);
}

}  // namespace bench
