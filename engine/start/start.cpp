#include "engine/start/start.hpp"

#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine_parts.hpp"
#include "engine/settings/settings_load.hpp"
#include "engine/start/start_report.hpp"
#include "engine/start/store_open.hpp"
#include "engine/studio/studio_settings_load.hpp"
#include "engine/tasks/engine_tasks.hpp"
#include "engine/tasks/housekeeping.hpp"

namespace corvalith::engine {

namespace {

void tell_the_page(Engine& engine, const StartReport& report) {
  for (const auto& damaged : report.damaged_settings) {
    publish_notice(engine, Notice{.message = "A saved setting couldn't be read, so its defaults are in use.",
                                  .key = "settings:" + damaged.key,
                                  .detail = damaged.error,
                                  .level = NoticeLevel::Warn});
  }
  if (report.restore_refused) {
    publish_notice(engine, Notice{.message = "The chosen backup wasn't restored; your current data is kept.",
                                  .key = "backup:restore",
                                  .detail = report.restore_refused,
                                  .level = NoticeLevel::Warn});
  }
}

}  // namespace

async::Task<EngineResult<EngineRef>> engine_start(EnvConfig env, std::filesystem::path data_folder,
                                                  std::shared_ptr<store::SecretStore> secrets) {
  const async::Executor executor = co_await async::asio::this_coro::executor;

  // Each awaited task is built in a statement of its own: g++ 12 mishandles
  // temporaries in a full expression that also suspends.
  auto open_job = async::spawn_blocking([data_folder] { return open_store(data_folder); });
  auto opened = co_await std::move(open_job);
  if (!opened) co_return std::unexpected(EngineError::internal(opened.error()));
  if (!*opened) co_return std::unexpected(EngineError::store(std::move(opened->error())));
  OpenedStore store = std::move(**opened);

  auto db = store.db;
  auto settings_job = async::spawn_blocking([db] { return load_engine_settings(*db); });
  auto settings = co_await std::move(settings_job);
  if (!settings) co_return std::unexpected(EngineError::internal(settings.error()));
  if (!*settings) co_return std::unexpected(EngineError::store(std::move(settings->error())));
  LoadedSettings loaded = std::move(**settings);

  auto engine = std::make_shared<Engine>(EngineParts{executor, std::move(store.db), data_folder, std::move(env),
                                                     std::move(secrets), std::move(loaded.state)});
  engine->alerts().replace(std::move(loaded.alert_queue));
  engine->start_report().set(StartReport{std::move(loaded.damaged), std::move(store.restore_refused),
                                         std::move(store.restored_backup)});
  tell_the_page(*engine, engine->start_report().get());

  auto housekeeping = run_housekeeping(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "housekeeping", std::move(housekeeping)));

  auto totals = restore_channel_totals(*engine);
  co_await std::move(totals);

  // A job that fails as a whole leaves every Studio tool at its default, silently.
  auto studio_job = async::spawn_blocking([db] { return load_studio_settings(*db); });
  auto studio = co_await std::move(studio_job);
  if (studio) apply_studio_tool_settings(engine->studio(), std::move(*studio));

  co_return engine;
}

}  // namespace corvalith::engine
