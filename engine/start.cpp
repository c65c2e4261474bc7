/*
 * Starts the engine: opens the store, loads the settings, creates the engine from them, then fills
 * in what its constructor doesn't take. File and database work runs on the blocking pool, and the
 * coroutine awaits each job in turn. A failure to open the store or load the settings ends the
 * start with an error, while a Studio tool that can't be loaded doesn't. What the start had to
 * work around goes into the start report and is published as notices.
 */
#include "engine/start.hpp"

#include <utility>

#include <fmt/format.h>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/housekeeping.hpp"
#include "engine/store_open.hpp"

namespace corvalith::engine {

namespace {

// T is deduced from both `slot` and `value`, so the two must have exactly the same type.
template <class T, class Lock>
void replace_under(Lock& mutex, T& slot, T value) {
  std::unique_lock lock(mutex);
  std::swap(slot, value);  // the old value is freed after the lock
}

// When loading failed the slot keeps what it holds and the error is logged under `what`, so one
// bad tool doesn't hold back the others.
template <class T, class Lock>
void apply_one(std::string_view what, store::StoreResult<T>& loaded, Lock& mutex, T& slot) {
  if (loaded) {
    replace_under(mutex, slot, std::move(*loaded));
  } else {
    log_studio_setting_error(what, loaded.error());
  }
}

void keep_task(Engine& engine, async::AbortHandle handle) {
  std::lock_guard lock(engine.tasks_mutex);
  engine.background_tasks.push_back(std::move(handle));
}

// Chooses the text by table name; a table not listed gets the general settings message.
std::string damaged_row_message(std::string_view table) {
  if (table == "alert_rules") return "A saved alert rule couldn't be read, so it is left out.";
  if (table == "commands") return "A saved chat command couldn't be read, so it is left out.";
  if (table == "timers") return "A saved timer couldn't be read, so it is left out.";
  if (table == "goals") return "A saved goal couldn't be read, so it is left out.";
  return "A saved setting couldn't be read, so its defaults are in use.";
}

void tell_the_page(Engine& engine, const StartReport& report) {
  // The loop keeps the returned vector alive, so each notice can be moved out of it.
  for (auto& notice : start_report_notices(report)) publish_notice(engine, std::move(notice));
}

}  // namespace

// Makes one notice per damaged setting and per damaged row, then up to two about backups. The keys
// are built to tell notices apart: row 7 of the goals table gets "rows:goals:7". A restored backup
// yields no notice, and a report with nothing in it gives an empty list.
std::vector<Notice> start_report_notices(const StartReport& report) {
  std::vector<Notice> out;
  for (const auto& damaged : report.damaged_settings) {
    out.push_back(Notice{.message = "A saved setting couldn't be read, so its defaults are in use.",
                         .key = "settings:" + damaged.key,
                         .detail = damaged.error,
                         .level = NoticeLevel::Warn});
  }
  for (const auto& row : report.damaged_rows) {
    out.push_back(Notice{.message = damaged_row_message(row.table),
                         .key = "rows:" + row.table + ":" + row.id,
                         .detail = row.error,
                         .level = NoticeLevel::Warn});
  }
  if (report.empty_database_backup) {
    out.push_back(Notice{.message = "The database file was empty, so Corvalith started with no data.",
                         .key = "backup:empty-database",
                         .detail = fmt::format("Your newest backup is {}. Restore it from the backups list to get your "
                                               "data back.",
                                               *report.empty_database_backup),
                         .level = NoticeLevel::Warn});
  }
  if (report.restore_refused) {
    out.push_back(Notice{.message = "The chosen backup wasn't restored; your current data is kept.",
                         .key = "backup:restore",
                         .detail = report.restore_refused,
                         .level = NoticeLevel::Warn});
  }
  return out;
}

// Each tool has its own mutex, taken and released in turn, so no two are held together here. A
// reader may therefore see some tools loaded and others still at their defaults.
void apply_studio_settings(Engine& engine, LoadedStudioSettings loaded) {
  StudioTools& s = engine.studio;
  apply_one("studio_bench", loaded.bench, s.bench_mutex, s.bench);
  apply_one("counters", loaded.counters, s.counters_mutex, s.counters);
  apply_one("modules", loaded.modules, s.modules_mutex, s.modules);
  apply_one("scenes", loaded.scenes, s.scenes_mutex, s.scenes);
  apply_one("moments", loaded.moments, s.moments_mutex, s.moments);
  apply_one("show", loaded.show, s.show_mutex, s.show);
  if (loaded.counter_values) {
    // The values are put into a std::map first because replace_under needs the type of the slot.
    std::map<std::string, std::int64_t> values(loaded.counter_values->begin(), loaded.counter_values->end());
    replace_under(s.counter_values_mutex, s.counter_values, std::move(values));
  }
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the start is suspended.
async::Task<EngineResult<EngineRef>> engine_start(EnvConfig env, std::filesystem::path data_folder,
                                                  std::shared_ptr<store::SecretStore> secrets) {
  const async::Executor executor = co_await async::asio::this_coro::executor;

  // Each awaited task is built in a statement of its own: g++ 12 mishandles
  // temporaries in a full expression that also suspends.
  auto open_job = async::spawn_blocking([data_folder] { return open_store(data_folder); });
  auto opened = co_await std::move(open_job);
  // There are two layers of failure: the outer one is the job itself, reported as internal, and
  // the inner one is the store's own error.
  if (!opened) co_return std::unexpected(EngineError::internal(opened.error()));
  if (!*opened) co_return std::unexpected(EngineError::store(std::move(opened->error())));
  OpenedStore store = std::move(**opened);

  // This copy of the handle is needed because `store.db` is moved into the engine below, while the
  // Studio job still has to read the database afterwards.
  auto db = store.db;
  auto settings_job = async::spawn_blocking([db] { return load_engine_settings(*db); });
  auto settings = co_await std::move(settings_job);
  if (!settings) co_return std::unexpected(EngineError::internal(settings.error()));
  if (!*settings) co_return std::unexpected(EngineError::store(std::move(settings->error())));
  LoadedSettings loaded = std::move(**settings);

  // Only the state is moved out of `loaded` here; its alert queue and damage lists are used below.
  auto engine = std::make_shared<Engine>(executor, std::move(store.db), data_folder, std::move(env),
                                         std::move(secrets), std::move(loaded.state));
  {
    std::lock_guard lock(engine->alerts.mutex);
    engine->alerts.queue = std::move(loaded.alert_queue);
  }
  {
    std::lock_guard lock(engine->report_mutex);
    // The values are matched by position, so their order must follow the fields of StartReport.
    // Three of them have the same optional string type, and swapping those would still compile.
    engine->start_report = StartReport{std::move(loaded.damaged), std::move(store.restore_refused),
                                       std::move(store.restored_backup), std::move(loaded.damaged_rows),
                                       std::move(store.empty_database_backup)};
  }
  // The report is read back from the engine because its parts have just been moved out of `loaded`
  // and `store`.
  tell_the_page(*engine, start_report(*engine));

  // Housekeeping is started before the channel totals and the Studio settings are in place, so it
  // must not count on either.
  auto housekeeping = run_housekeeping(engine);
  keep_task(*engine, async::spawn_abortable(executor, "housekeeping", std::move(housekeeping)));

  auto totals = restore_channel_totals(*engine);
  // Awaiting this means the caller receives the engine only after the restoring has ended.
  co_await std::move(totals);

  // A job that fails as a whole leaves every Studio tool at its default, silently.
  auto studio_job = async::spawn_blocking([db] { return load_studio_settings(*db); });
  auto studio = co_await std::move(studio_job);
  if (studio) apply_studio_settings(*engine, std::move(*studio));

  co_return engine;
}

void start_running_marker(Engine& engine, const std::filesystem::path& folder, bool safe_mode_switch) {
  // Passing the marker selects the overload that works on it, so this call is not recursive.
  start_running_marker(engine.marker, folder, safe_mode_switch);
}

SafeModeState safe_mode_snapshot(const Engine& engine) { return safe_mode_snapshot(engine.marker); }

}  // namespace corvalith::engine
