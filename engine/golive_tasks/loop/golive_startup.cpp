#include "engine/golive_tasks/loop/golive_startup.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/local_ingest.hpp"
#include "engine/golive_tasks/loop/main_loop.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_docs.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/vertical_youtube_default.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};
constexpr std::string_view kGoLiveKey = "golive";

}  // namespace

async::Task<void> golive_startup(EngineRef engine, std::uint16_t port) {
  GoLiveState& state = engine->golive();
  if (state.startup_done) co_return;
  auto setup = co_await state.setup_lock.lock();
  if (state.startup_done) co_return;

  auto read = [](store::Database& db) { return get_setting<golive::GoLiveConfig>(db, kGoLiveKey); };
  auto load = run_blocking(*engine, std::move(read));
  auto loaded = co_await std::move(load);
  if (!loaded) {
    base::log_error(kLog, "the Go live setting couldn't be read error={}", to_text(loaded.error()));
  } else {
    golive::GoLiveConfig config = *loaded ? std::move(**loaded) : golive::go_live_config_default();
    state.protection.update([&](golive::UploadProtection& p) { golive::set_protection_rules(p, config.advanced.rules); });
    config = golive::ensure_vertical_youtube_destination(std::move(config));
    set_golive_config(state, std::move(config));
  }

  auto folder = [](store::Database& db) { return db.data_folder(); };
  auto find_folder = run_blocking(*engine, std::move(folder));
  if (auto path = co_await std::move(find_folder)) state.data_folder.set(std::move(*path));

  auto key = load_or_create_ingest_key(*engine);
  if (!key) {
    base::log_error(kLog, "Go live: no ingest key, the local server stays off error={}", to_text(key.error()));
    co_return;
  }
  const std::uint16_t first_port = port == 0 ? 0 : golive_config_clone(state).advanced.port;
  auto server = bind_local_ingest(engine, first_port, *key);
  if (!server) {
    base::log_error(kLog, "Go live: the local server couldn't start error={}", server.error().message());
    co_return;
  }
  const std::string address = golive::ingest_rtmp_url(server->listener);
  // The built-in Studio's stream publishes into the main route of this ingest.
  state.ingest_address.set(address);
  base::log_info(kLog, "Go live: OBS can stream here server={}", address);
  state.startup_done = true;
  if (!run_local_ingest(engine, std::move(*server))) co_return;
  auto loop = async::spawn_abortable(engine->executor(), "golive main loop", golive_main_loop(engine));
  const bool loop_late = state.main_loop.update([&](std::optional<async::AbortHandle>& slot) {
    if (state.closed.load()) return true;
    slot = loop;
    return false;
  });
  if (loop_late) loop.abort();
}

async::Task<EngineResult<IngestUrl>> golive_ingest_url(EngineRef engine) {
  co_return local_ingest_address(*engine);
}

async::Task<EngineResult<IngestUrl>> golive_vertical_ingest_url(EngineRef engine) {
  co_return local_vertical_ingest_address(*engine);
}

std::size_t golive_shutdown(Engine& engine, std::chrono::milliseconds limit) {
  GoLiveState& state = engine.golive();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto until = [&](std::chrono::steady_clock::time_point at) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now()),
                    std::chrono::milliseconds{0});
  };
  state.ingest_address.set(std::nullopt);
  // The flag is raised under the ingest slot's lock, before the main loop's
  // slot is taken: a start-up running now keeps neither.
  auto ingest = state.ingest_task.update([&](std::optional<IngestTask>& slot) {
    state.closed.store(true);
    return std::exchange(slot, std::nullopt);
  });
  auto loop = state.main_loop.update([](std::optional<async::AbortHandle>& slot) { return std::exchange(slot, std::nullopt); });
  std::vector<async::AbortHandle> ending;
  if (ingest) {
    ingest->shutdown.send(true);
    ingest->accept_loop.abort();
    ending.push_back(ingest->accept_loop);
  }
  auto cutter = state.cutter.exchange(std::nullopt);
  if (cutter) fire_signal(cutter->stop);
  // The main loop first, so that it starts no destination after the others
  // were taken, and puts back any close it was in the midst of.
  if (loop) {
    loop->abort();
    ending.push_back(*loop);
  }
  std::size_t left = 0;
  for (const auto& task : ending) {
    if (!task.wait_until_finished(until(deadline))) ++left;
  }
  ending.clear();

  // Every destination is asked to stop and gets half the time left to close
  // its connection; then what still runs is cut off.
  auto running = state.running.exchange({});
  for (auto& [id, r] : running) {
    fire_signal(r.stop);
    if (r.task) ending.push_back(r.task->handle);
  }
  running.clear();
  for (auto& closing : state.closing_tasks->exchange({})) ending.push_back(closing.task.handle);
  // The cutter was told to stop first; it gets the destinations' grace to end FFmpeg.
  if (cutter) ending.push_back(cutter->task);
  // The Studio closes its own encoders as it shuts down; the session forgets them.
  state.live_groups.set({});
  state.retired_switch_groups.set({});
  state.studio_outputs_status.set(std::nullopt);
  auto hubs = state.hubs.exchange({});
  hubs.clear();
  const auto graceful = std::chrono::steady_clock::now() + until(deadline) / 2;
  for (const auto& task : ending) (void)task.wait_until_finished(until(graceful));
  for (const auto& task : ending) task.abort();
  for (const auto& task : ending) {
    if (!task.wait_until_finished(until(deadline))) ++left;
  }
  return left;
}

}  // namespace corvalith::engine
