/*
 * Brings up the engine and then the local server, blocking the calling thread at each asynchronous
 * step, and returns the server's address, its session token and the engine. The server starts last
 * because it is handed the engine. If either can't start, the caller gets a text to show; the
 * go-live and stream health steps can't stop the start.
 */
#include "apps/desktop/start/desktop_start.hpp"

#include "base/log.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/obs/obs_health_watch.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/running_marker.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "server/engine_access.hpp"
#include "obs/files/obs_config_files.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/settings/settings_docs.hpp"
#include "server/server_shared.hpp"

namespace corvalith::desktop {

namespace {
constexpr base::LogTarget kLog{"corvalith"};
}  // namespace

std::expected<StartedApp, std::string> desktop_start(async::Runtime& runtime, const DataFolder& data,
                                                     bool safe_mode_switch, server::ServerStartOptions options) {
  const std::filesystem::path& data_dir = data.path;
  std::error_code made;
  // With an error_code this doesn't throw, so a folder that can't be made still leads on to the
  // engine's start.
  std::filesystem::create_directories(data_dir, made);
  auto secrets = store::init_secret_store(data_dir);
  auto started = async::block_on(runtime.executor(), engine::engine_start(engine::read_env_config(), data_dir, secrets));
  // The result has two layers: the outer error is the task's own failure and passes through as it
  // is, the inner one is the engine's and is worded together with the data folder.
  if (!started) return std::unexpected(started.error().message);
  if (!*started) return std::unexpected(data_folder_failure(engine::to_text(started->error()), data));
  engine::EngineRef engine = std::move(**started);

  engine::start_running_marker(*engine, data_dir, safe_mode_switch);
  // The link to an external OBS reads OBS's own settings where OBS keeps them here.
  engine::start_obs_link(engine, obs::obs_websocket_config_candidates(obs::obs_config_env()));
  engine::start_show_tools(engine);
  // The local ingest and the go-live loop, before the FFmpeg lookup reads the data folder they record.
  (void)async::block_on(runtime.executor(), engine::golive_startup(engine, 1935));
  if (engine::safe_mode_snapshot(*engine).active) {
    base::log_warn(kLog, "Safe Mode active at launch: VST plugins and third-party plugins held off safe_mode={}",
                   safe_mode_switch);
  }
  // A stream that was live when the last run ended uncleanly ended then; the
  // start goes on whatever the job says.
  if (engine::safe_mode_snapshot(*engine).unclean_exit) {
    if (auto failed = async::block_on(runtime.executor(), engine::close_unended_stream_health(engine))) {
      base::log_warn(kLog, "couldn't update unended stream health record error={}", failed->message);
    }
  }

  server::ServerConfig config = server::server_config_default();
  config.lan_access = server::lan_access_setting(*engine);
  auto drains = std::make_shared<async::Semaphore>(server::kLingeringDrains);
  // Layered like the engine's start: the outer error is the task's, the inner one the server's.
  auto running = async::block_on(runtime.executor(),
                                 server::run_local_server(config, engine, drains, std::move(options)));
  if (!running || !*running) {
    const std::string reason = !running ? running.error().message : (*running).error().message;
    // The engine already runs and its marker is set, so both are undone in the order of a clean
    // quit; a marker left behind would make the next start report an unclean exit.
    engine::engine_shutdown(*engine);
    engine::clear_running_marker(*engine);
    return std::unexpected("The local server couldn't start: " + reason);
  }
  StartedApp app;
  // The port comes from the running server, so a server on port 4000 gives an address ending in
  // :4000.
  app.api_base = "http://127.0.0.1:" + std::to_string((*running)->port);
  app.token = (*running)->shared->sessions.token();
  // Moved only now, because the failure path above still needs the engine.
  app.engine = std::move(engine);
  return app;
}

}  // namespace corvalith::desktop
