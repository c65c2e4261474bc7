/*
 * Sets up the engine's state and holds small helpers that read or signal it. The getters copy
 * under the matching lock and return the copy, so a caller never holds a reference into guarded
 * state.
 */
#include "engine/engine.hpp"

#include <limits>

#include "base/time.hpp"

namespace corvalith::engine {

namespace {

// Scales the Unix time to 1000 numbers a millisecond: 5 ms gives 5000, and a start one millisecond
// later gives 6000. A time of zero or less becomes 0, as a negative one would turn huge in the
// cast.
std::uint64_t start_item_seq() {
  const std::int64_t ms = base::now_unix_ms();
  if (ms <= 0) return 0;
  const auto u = static_cast<std::uint64_t>(ms);
  // The limit is divided instead of comparing the product, which could already have wrapped.
  return u > std::numeric_limits<std::uint64_t>::max() / 1000 ? std::numeric_limits<std::uint64_t>::max() : u * 1000;
}

}  // namespace

Engine::Engine(async::Executor executor_, std::shared_ptr<store::Database> db, std::filesystem::path data_folder,
               EnvConfig env_, std::shared_ptr<store::SecretStore> secrets_, SettingsState settings_)
    : executor(std::move(executor_)),
      store(std::move(db)),
      env(std::move(env_)),
      secrets(std::move(secrets_)),
      settings(std::move(settings_)),
      item_seq(start_item_seq()),
      state_changed(async::watch<std::uint64_t>(0).first),
      data_folder_(std::move(data_folder)) {}

std::optional<std::filesystem::path> Engine::data_folder() const {
  std::lock_guard lock(data_folder_mutex_);
  return data_folder_;
}

std::string Engine::server_base_url() const {
  std::shared_lock lock(server_base_mutex_);
  return server_base_url_;
}

// Trailing slashes go so that a path beginning with "/" can be added: "host//" is kept as "host".
void Engine::set_server_base_url(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  std::unique_lock lock(server_base_mutex_);
  server_base_url_ = std::string(url);
}

void notify_state_changed(Engine& engine) {
  // fetch_add returns the value before the addition, so 1 is added again to send this call's own
  // number.
  engine.state_changed.send(engine.state_changes.fetch_add(1, std::memory_order_relaxed) + 1);
}

EngineSettings app_settings(const Engine& engine) {
  std::shared_lock lock(engine.settings_mutex);
  return engine.settings.app;
}

StartReport start_report(const Engine& engine) {
  std::lock_guard lock(engine.report_mutex);
  return engine.start_report;
}

async::Task<EngineResult<void>> push_engine_event(Engine& engine, core::Event event) {
  auto pushing = engine.events.push(std::move(event));
  co_return co_await std::move(pushing);
}

void publish_notice(Engine& engine, Notice notice) { engine.bus.publish_live(build_notice_frame(notice)); }

}  // namespace corvalith::engine
