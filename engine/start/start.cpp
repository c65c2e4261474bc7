#include "engine/start/start.hpp"

#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/accounts/kick_facebook_accounts.hpp"
#include "engine/accounts/twitch_account.hpp"
#include "engine/accounts/youtube_account.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"
#include "engine/chat/platform_actions_owner.hpp"
#include "engine/chat/watch_time.hpp"
#include "engine/designs/designs.hpp"
#include "engine/engine_parts.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/jobs/settings/settings_load.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/music/music_state.hpp"
#include "engine/pipeline/pipeline.hpp"
#include "engine/settings/start_report.hpp"
#include "engine/start/start_notices.hpp"
#include "engine/start/store_open.hpp"
#include "engine/streaminfo/stream_info_youtube_pending.hpp"
#include "engine/studio/studio_settings_load.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "engine/tasks/daily_backup.hpp"
#include "engine/tasks/housekeeping.hpp"

namespace corvalith::engine {

namespace {

void tell_the_page(Engine& engine, const StartReport& report) {
  for (auto& notice : start_report_notices(report)) publish_notice(engine, std::move(notice));
}

}  // namespace

async::Task<EngineResult<EngineRef>> engine_start(EnvConfig env, std::filesystem::path data_folder,
                                                  std::shared_ptr<store::SecretStore> secrets,
                                                  std::shared_ptr<Clock> clock) {
  const async::Executor executor = co_await async::asio::this_coro::executor;

  // Each awaited task is built in a statement of its own: g++ 12 mishandles
  // temporaries in a full expression that also suspends.
  auto open_job = run_blocking([data_folder] { return open_store(data_folder); });
  CORVALITH_CO_TRY(OpenedStore store, co_await std::move(open_job));

  auto settings_job = run_blocking(store.db, [](store::Database& db) { return load_engine_settings(db); });
  CORVALITH_CO_TRY(LoadedSettings loaded, co_await std::move(settings_job));

  auto engine = std::make_shared<Engine>(EngineParts{executor, std::move(store.db), data_folder, std::move(env),
                                                     std::move(secrets), std::move(loaded.state), std::move(clock)});
  engine->alerts().replace(std::move(loaded.alert_queue));
  engine->start_report().set(StartReport{std::move(loaded.damaged), std::move(store.restore_refused),
                                         std::move(store.restored_backup), std::move(loaded.damaged_rows),
                                         std::move(store.empty_database_backup)});
  // Before the page is told: a damaged "music" row is listed with the others,
  // and the defaults stand in until the user saves the music settings again.
  auto music_load = load_setting_for_run<MusicSetting>(*engine);
  auto music = co_await std::move(music_load);
  if (music) {
    engine->music().set_config(std::move(*music));
  } else {
    base::log_error(base::LogTarget{"corvalith_engine::music"}, "the music settings couldn't be read error={}",
                    to_text(music.error()));
  }
  tell_the_page(*engine, engine->start_report().get());

  // The dispatcher starts after the saved queue is in, the pipeline with the
  // queue's one receiver.
  auto dispatcher = run_alert_dispatcher(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "alert dispatcher", std::move(dispatcher)));
  auto pipeline = run_event_pipeline(engine, engine->events().take_receiver());
  engine->tasks().keep(async::spawn_abortable(executor, "event pipeline", std::move(pipeline)));

  // The connectors take the pipeline's moderation steps and chat answers, and
  // the saved sign-ins come back with their event tasks.
  install_platform_actions(*engine);
  auto twitch_sign_in = restore_twitch_sign_in(engine);
  co_await std::move(twitch_sign_in);
  auto youtube_sign_in = restore_youtube_sign_in(engine);
  co_await std::move(youtube_sign_in);
  auto other_sign_ins = restore_kick_and_facebook_sign_ins(engine);
  co_await std::move(other_sign_ins);

  auto youtube_pending = apply_youtube_pending_info(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "stream info at YouTube go-live", std::move(youtube_pending)));

  auto housekeeping = run_housekeeping(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "housekeeping", std::move(housekeeping)));
  auto watch_minutes = run_watch_time_saver(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "watch time", std::move(watch_minutes)));
  auto watch_points = run_watch_time_points(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "watch-time points", std::move(watch_points)));
  auto daily_backup = run_daily_backup(engine);
  engine->tasks().keep(async::spawn_abortable(executor, "daily backup", std::move(daily_backup)));

  auto totals = restore_channel_totals(*engine);
  co_await std::move(totals);
  auto labels = hydrate_stream_labels(*engine);
  co_await std::move(labels);
  auto designing = load_design(engine);
  co_await std::move(designing);

  // A job that fails as a whole leaves every Studio tool at its default, silently.
  auto studio_job = run_blocking(*engine, [](store::Database& db) { return load_studio_settings(db); });
  auto studio = co_await std::move(studio_job);
  if (studio) apply_studio_tool_settings(engine->studio(), std::move(*studio));

  // Encoder settings left on trial when Corvalith last closed go back into the
  // saved settings before the Studio opens them.
  auto restoring = async::spawn_blocking([engine] { restore_unconfirmed_auto_config(*engine); });
  (void)co_await std::move(restoring);

  co_return engine;
}

}  // namespace corvalith::engine
