#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/desktop/crash_hook.hpp"
#include "base/async/runtime.hpp"
#include "base/version.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "store/secrets/secret_store.hpp"
#include "server/engine_access.hpp"
#include "server/local_server.hpp"

namespace {

// CORVALITH_HOME when set, else the user's data folder joined with "Corvalith".
std::filesystem::path data_folder() {
  if (const char* home = std::getenv("CORVALITH_HOME")) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(home, ec);
    return ec || !*home ? std::filesystem::path(home) : absolute;
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "Corvalith";
  if (const char* user = std::getenv("HOME"); user && *user) {
    return std::filesystem::path(user) / ".local" / "share" / "Corvalith";
  }
  return std::filesystem::temp_directory_path() / "Corvalith";
}

}  // namespace

int main() {
  using namespace corvalith;
  desktop::install_crash_hook();
  const auto v = base::version();
  std::printf("Corvalith %.*s\n", static_cast<int>(v.size()), v.data());
  std::fflush(stdout);

  // The signals that end the program are taken by this thread alone.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  async::Runtime runtime;
  const std::filesystem::path folder = data_folder();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  auto secrets = store::init_secret_store(folder);

  auto started = async::block_on(runtime.executor(), engine::engine_start(engine::read_env_config(), folder, secrets));
  if (!started || !*started) {
    std::fprintf(stderr, "The engine couldn't start: %s\n",
                 started ? engine::to_text(started->error()).c_str() : started.error().message.c_str());
    return 1;
  }
  engine::EngineRef engine = std::move(**started);

  // The local server, as the desktop start brings it up: the default
  // configuration with LAN access from the app settings, 64 lingering closes.
  server::ServerConfig config = server::server_config_default();
  config.lan_access = server::lan_access_setting(*engine);
  auto drains = std::make_shared<async::Semaphore>(server::kLingeringDrains);
  auto running = async::block_on(runtime.executor(), server::run_local_server(config, engine, drains));
  if (!running || !*running) {
    std::fprintf(stderr, "The local server couldn't start: %s\n",
                 running ? (*running).error().message.c_str() : running.error().message.c_str());
    engine::engine_shutdown(*engine);
    return 1;
  }
  std::printf("Listening on http://%s/app/\n", (*running)->address.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop_signals, &signal);
  engine::engine_shutdown(*engine);
  runtime.shutdown();
  return 0;
}
