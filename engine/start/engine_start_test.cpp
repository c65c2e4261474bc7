/*
 * Runs whole engine starts against a temporary folder and checks what the start loads, leaves out,
 * refuses and reports. Most tests put rows or files into the folder first, start an engine on it,
 * then look at its settings, the start report, the log or the notices. The fixture owns the folder
 * and the runtime, so a second start within a test finds what the first one left on disk. Tests
 * that start twice on one folder shut the first engine down in between.
 */
#include "engine/start/start.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "base/async/broadcast.hpp"
#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/duplicate_events.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/events/item_numbers.hpp"
#include "engine/jobs/settings/apply_settings.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/running_marker.hpp"
#include "engine/settings/start_report.hpp"
#include "engine/start/start_notices.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/start/shutdown.hpp"
#include "store/backup/backup_list.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/db/backup.hpp"
#include "store/db/migrate.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/access/accounts.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

class EngineStart : public ::testing::Test {
 protected:
  // Two results are nested here: the outer one comes from block_on, the inner one from the
  // engine's start. A failed outer result is recorded as a test failure and turned into an
  // internal error, so callers have a single layer to check.
  EngineResult<EngineRef> start() {
    auto started = async::block_on(runtime_.executor(),
                                   engine_start(EnvConfig{}, dir_.path(), std::make_shared<store::MemorySecrets>()));
    EXPECT_TRUE(started) << (started ? "" : started.error().message);
    if (started && *started) started_.push_back(**started);
    return started ? std::move(*started) : EngineResult<EngineRef>(std::unexpected(EngineError::internal("no run")));
  }

  // Returns null after recording the failure, since the ASSERT macros can't be used in a function
  // that returns a value. Each caller therefore asserts on the pointer before using it.
  EngineRef must_start() {
    auto e = start();
    if (!e) ADD_FAILURE() << to_text(e.error());
    return e ? *e : nullptr;
  }

  // A row written straight into the database, as something else left it.
  void put_raw(std::string_view key, std::string_view value) {
    // Migrating creates the tables, so a row can be written before any engine has run in this
    // folder. The handle closes on return, ahead of the start under test. A failed ASSERT leaves
    // only this helper, not the test that called it.
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db) << store::to_text(db.error());
    ASSERT_TRUE(store::upsert_setting(*db, key, value));
  }

  // A missing row and a failed read both give nullopt, but the failed read also fails the test.
  std::optional<std::string> raw(EngineRef& e, std::string_view key) {
    auto text = read_setting(e->store(), key);
    EXPECT_TRUE(text);
    return text ? *text : std::nullopt;
  }

  // Every engine a test started and left running gets the quit's shut-down.
  void TearDown() override {
    for (const auto& started : started_) {
      // An engine that is already gone gives null and is skipped.
      if (const EngineRef engine = started.lock()) engine_shutdown(*engine);
    }
  }

  // The folder outlives the runtime, whose end waits for blocking jobs still using it.
  store::testing::TempFolder dir_;
  // Weak, so the fixture doesn't keep an engine alive; a strong handle here would make the check
  // for an expired engine fail.
  std::vector<std::weak_ptr<Engine>> started_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 4}};
};

TEST_F(EngineStart, FreshFolderStartsWithEveryDefaultAndStartsAgain) {
  // Stands before the start so that the lines logged during it are caught.
  base::testing::LogCapture log;
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "corvalith.db"));
  EXPECT_EQ(app_settings(*engine).keep_chat_days, 30u);
  {
    const auto states = engine->settings().snapshot().platform_states;
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states.at("relay").state, "off");
  }
  EXPECT_TRUE(start_report(*engine).damaged_settings.empty());
  EXPECT_EQ(engine->studio().modules(), core::ModulesConfig{});
  EXPECT_FALSE(engine->studio().bench());
  EXPECT_EQ(engine->bus().current_seq(), 0u);
  EXPECT_EQ(engine->duplicates().window_ms(), 900'000);
  EXPECT_EQ(engine->duplicates().capacity(), 50'000u);
  EXPECT_GT(engine->item_numbers().peek(), 1'600'000'000'000'000u);
  EXPECT_FALSE(log.contains("couldn't be read"));

  start_running_marker(*engine, dir_.path(), false);
  EXPECT_FALSE(safe_mode_snapshot(*engine).active);
  auto saved = async::block_on(runtime_.executor(),
                               apply_settings_patch(*engine, SettingsPatch{{"keep_chat_days", json::Value(7)}}));
  ASSERT_TRUE(saved) << to_text(saved.error());
  engine_shutdown(*engine);
  // Shutting down alone doesn't count as a clean end. Without this call the next
  // start_running_marker would find the marker and enter Safe Mode, as the unclean-end test below
  // shows.
  clear_running_marker(*engine);

  auto again = must_start();
  ASSERT_TRUE(again);
  // 7 and not the default 30, so the patch reached the database and was read back by a new engine.
  EXPECT_EQ(app_settings(*again).keep_chat_days, 7u);
  start_running_marker(*again, dir_.path(), false);
  EXPECT_FALSE(safe_mode_snapshot(*again).active);
}

// Waits on the live bus holding the engine, as a socket's feed does.
async::Task<void> listen_live(EngineRef engine, std::shared_ptr<std::promise<void>> ended) {
  LiveReceiver live = engine->bus().subscribe_live();
  // The received value doesn't matter. The listener is there to be waiting when the shutdown
  // comes, which must end this wait.
  auto next = live.recv();
  (void)co_await std::move(next);
  // The handle is dropped before the promise is set. The other way round, the test could wake
  // while this coroutine still held the engine, and its expired check would fail now and then.
  engine.reset();
  ended->set_value();
}

// Nothing of a stopped engine stays behind: its tasks and what waits on its
// buses let it go, and with it the database, whose journal files go when its
// last connection closes.
TEST_F(EngineStart, ACleanStopLeavesNoEngineAndNoJournal) {
  std::weak_ptr<Engine> left;
  auto listener_ended = std::make_shared<std::promise<void>>();
  auto ended = listener_ended->get_future();
  {
    auto engine = must_start();
    ASSERT_TRUE(engine);
    // The journal must be seen to exist while the engine runs, or its absence at the end would
    // prove nothing.
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "corvalith.db-wal"));
    async::spawn(runtime_.executor(), "listener", listen_live(engine, listener_ended));
    // A weak handle, so that after this block only the engine's own tasks and the listener can
    // still hold the engine.
    left = engine;
    engine_shutdown(*engine);
  }
  // The listener owns a handle, so the checks below mean something only once it has finished. The
  // limit turns a wait that the shutdown fails to end into a plain test failure.
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(left.expired());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "corvalith.db-wal"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "corvalith.db-shm"));
}

TEST_F(EngineStart, StartAfterAnUncleanEndEntersSafeMode) {
  auto first = must_start();
  ASSERT_TRUE(first);
  start_running_marker(*first, dir_.path(), false);
  engine_shutdown(*first);  // the process "ends" without the clean quit's marker removal

  auto second = must_start();
  ASSERT_TRUE(second);
  // Finds the marker the first engine left in the folder and takes the last run as ended
  // uncleanly. The switch argument is false, so Safe Mode comes from the marker and not from a
  // request.
  start_running_marker(*second, dir_.path(), false);
  auto state = safe_mode_snapshot(*second);
  EXPECT_TRUE(state.active);
  EXPECT_TRUE(state.offer);
  EXPECT_TRUE(state.plugins_disabled);
  EXPECT_EQ(state.reason, std::string(kUncleanExitReason));
  // A global atomic apart from the engine's own marker record, so both have to be checked.
  EXPECT_TRUE(safe_mode_active.load());
}

TEST_F(EngineStart, DamagedSettingsDocumentUsesItsDefaultsUntilSaved) {
  // Two kinds of damage: JSON that parses but has a member of the wrong type, and text that isn't
  // JSON at all. Both must end in the report, and neither may stop the start.
  put_raw("engine", R"({"theme":5})");
  put_raw("filter", "not json");
  base::testing::LogCapture log;
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_EQ(app_settings(*engine).theme, "system");
  auto report = start_report(*engine);
  ASSERT_EQ(report.damaged_settings.size(), 2u);
  EXPECT_EQ(report.damaged_settings[0].key, "engine");
  EXPECT_EQ(report.damaged_settings[1].key, "filter");
  // A read that fails says so, not "couldn't save".
  EXPECT_TRUE(report.damaged_settings[1].error.starts_with("stored data is damaged (the filter settings): "))
      << report.damaged_settings[1].error;
  EXPECT_TRUE(log.contains("key=engine"));
  EXPECT_EQ(raw(engine, "engine"), R"({"theme":5})");  // kept until the user saves

  auto saved = async::block_on(runtime_.executor(),
                               apply_settings_patch(*engine, SettingsPatch{{"theme", json::Value("dark")}}));
  ASSERT_TRUE(saved) << to_text(saved.error());
  ASSERT_TRUE(*saved);
  // Saving a document takes its own entry off the report and no other: engine is gone, filter
  // stays, so two become one.
  EXPECT_EQ(start_report(*engine).damaged_settings.size(), 1u);
  engine_shutdown(*engine);
  auto again = must_start();
  ASSERT_TRUE(again);
  EXPECT_EQ(app_settings(*again).theme, "dark");
}

TEST_F(EngineStart, StudioToolSettingsLoadEachOnItsOwn) {
  // Each row tests a different case. The counters and bench documents are refused and logged, the
  // unknown member in scenes is ignored, and the blanks after the show document do no harm.
  // Modules has no row and so keeps its default.
  put_raw("studio_counters", R"({"name":"deaths"})");
  put_raw("studio_scenes", R"({"clip_command":false,"unknown":1})");
  put_raw("studio_bench", R"({"encoder_id":"x264","max_mpx_s":1.5,"measured_at":3})");
  put_raw("studio_show", R"({"countdown_s":5}  )");
  base::testing::LogCapture log;
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->studio().counters().empty());
  EXPECT_TRUE(log.contains("a Studio setting couldn't be read what=counters"));
  // The log names this document by its full key, while counters appears without the studio_
  // prefix. A search of the log has to allow for both forms.
  EXPECT_TRUE(log.contains("what=studio_bench"));
  EXPECT_FALSE(engine->studio().scenes().clip_command);
  EXPECT_EQ(engine->studio().show().countdown_s, 5u);
  EXPECT_EQ(engine->studio().modules(), core::ModulesConfig{});
}

TEST_F(EngineStart, TheSavedAlertQueueMovesIntoTheEngine) {
  {
    // This handle is gone at the end of the block, before the engine opens the same database.
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    core::AlertQueue saved;
    saved.paused = true;
    saved.muted = true;
    ASSERT_TRUE(store::save_alert_queue(*db, saved));
  }
  auto engine = must_start();
  ASSERT_TRUE(engine);
  // Asks the engine for its queue instead of reading the table, so the flags prove that the saved
  // queue was loaded.
  auto viewed = async::block_on(runtime_.executor(), alert_queue_view(*engine));
  ASSERT_TRUE(viewed);
  const auto& queue = *viewed;
  EXPECT_TRUE(queue.paused);
  EXPECT_TRUE(queue.muted);
}

TEST_F(EngineStart, SavedChannelTotalsAndAccountsFillTheCache) {
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    store::ConnectedAccount account;
    account.platform = "twitch";
    account.user_id = "1";
    account.login = "me";
    ASSERT_TRUE(store::upsert_account(*db, account));
    account.platform = "myspace";  // a platform this program doesn't know
    // The table accepts any platform name. It is the start that leaves out the unknown one, which
    // is why the set below holds Twitch alone.
    ASSERT_TRUE(store::upsert_account(*db, account));
    core::ChannelTotal total;
    total.value = 1234;
    ASSERT_TRUE(store::upsert_channel_total(*db, core::Platform::Twitch, store::ChannelMetric::Followers, total));
  }
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->channel_totals().platforms(), std::set<core::Platform>{core::Platform::Twitch});
  const auto totals = engine->channel_totals().totals();
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals.begin()->second.value, 1234u);
}

TEST_F(EngineStart, UnreadableChannelTotalsAreLoggedAndTheStartGoesOn) {
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    // Dropping the table makes the read itself fail. The schema version stays as it was, so the
    // next start doesn't take this for an older database and create the table again.
    ASSERT_TRUE(db->with_write_transaction([](store::Connection& c) { return c.execute_batch("DROP TABLE channel_totals"); }));
  }
  base::testing::LogCapture log;
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_TRUE(log.contains("couldn't read the saved channel totals"));
  EXPECT_TRUE(engine->channel_totals().totals().empty());
}

TEST_F(EngineStart, DatabaseFromANewerProgramStopsTheStart) {
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    // Only the version number changes; the tables are still the ones this program made, so the
    // refusal rests on the number alone.
    ASSERT_TRUE(db->with_connection([](store::Connection& c) { return c.execute_batch("PRAGMA user_version = 99"); }));
  }
  auto started = async::block_on(runtime_.executor(),
                                 engine_start(EnvConfig{}, dir_.path(), std::make_shared<store::MemorySecrets>()));
  // The task ran to its end, so the outer result holds a value; the refusal is in the inner one.
  ASSERT_TRUE(started);
  ASSERT_FALSE(*started);
  // The message contains the program's own schema version, so this text must change whenever that
  // number does.
  EXPECT_EQ(to_text(started->error()), "the database is newer (version 99) than this app (version 15); update Corvalith");
}

TEST_F(EngineStart, StagedBackupThatCantBeUsedLeavesTheCurrentDatabase) {
  struct Case {
    const char* name;
    bool newer;  // else damaged bytes
  };
  for (const Case c : {Case{"damaged", false}, Case{"newer", true}}) {
    // Each case has its own folder, so the second doesn't meet what the first left. These engines
    // never enter started_, which is why the loop shuts them down itself.
    store::testing::TempFolder folder;
    {
      auto db = store::migrate_database(folder.path());
      ASSERT_TRUE(db);
      // 9 is not the default 30, so finding it after the start shows that the current database was
      // kept and not replaced by a new one.
      ASSERT_TRUE(store::upsert_setting(*db, "engine", R"({"keep_chat_days":9})"));
    }
    std::filesystem::create_directories(folder.path() / "backups");
    const std::string id = "1700000000000-manual";
    const auto backup = folder.path() / "backups" / (id + ".db");
    if (c.newer) {
      auto conn = store::Connection::open(backup);
      ASSERT_TRUE(conn);
      // A sound SQLite file whose version, 40, is above the program's 15, so it is its version and
      // not damage that gets it refused.
      ASSERT_TRUE(conn->execute_batch("CREATE TABLE t(x); PRAGMA user_version = 40;"));
    } else {
      std::ofstream(backup) << "this is not a database, just some bytes that happen to be here";
    }
    // A restore is staged as a file that holds nothing but the backup's id. The start removes it
    // even when it refuses the backup, so the next start doesn't try the same one again.
    std::ofstream(folder.path() / "restore-on-start") << id;

    auto started = async::block_on(runtime_.executor(), engine_start(EnvConfig{}, folder.path(),
                                                                     std::make_shared<store::MemorySecrets>()));
    ASSERT_TRUE(started && *started) << c.name;
    auto engine = **started;
    EXPECT_EQ(app_settings(*engine).keep_chat_days, 9u) << c.name;
    auto report = start_report(*engine);
    ASSERT_TRUE(report.restore_refused) << c.name;
    EXPECT_NE(report.restore_refused->find(id), std::string::npos);
    EXPECT_FALSE(report.restored_backup);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "restore-on-start")) << c.name;
    engine_shutdown(*engine);
  }
}

TEST_F(EngineStart, SoundStagedBackupIsRestored) {
  std::string id;
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    ASSERT_TRUE(store::upsert_setting(*db, "engine", R"({"keep_chat_days":11})"));
    ASSERT_TRUE(db->backup_database("manual"));
    // Written after the backup was taken: the backup holds 11, the live database 12. Reading 11
    // after the start can therefore only mean that the backup was put in place.
    ASSERT_TRUE(store::upsert_setting(*db, "engine", R"({"keep_chat_days":12})"));
    auto list = store::list_backups(dir_.path());
    ASSERT_TRUE(list && !list->empty());
    id = list->front().id;
    ASSERT_TRUE(store::stage_restore(dir_.path(), id));
  }
  auto engine = must_start();
  ASSERT_TRUE(engine);
  EXPECT_EQ(app_settings(*engine).keep_chat_days, 11u);
  EXPECT_EQ(start_report(*engine).restored_backup, id);
}

// A row that doesn't read no longer stops every start: it is left out of
// the run, listed in the start report, told to the page, and left stored as
// it is. Rules, commands, timers and goals alike; a document of the wrong
// storage class as much as one that doesn't parse.
TEST_F(EngineStart, ADamagedRowIsLeftOutAndToldToThePage) {
  // Covers text that doesn't parse, a blob where text is expected, and JSON that parses but isn't
  // a valid goal. The settings row is damaged too, to show that it is reported apart from the
  // table rows.
  const char* kDamage =
      "INSERT INTO alert_rules(id, position, rule, updated_at) VALUES ('tip', 0, '{1:2}', 1);"
      "INSERT INTO commands(id, command) VALUES ('c1', X'7B7D00');"
      "INSERT INTO timers(id, timer) VALUES ('t1', '[');"
      "INSERT INTO goals(id, goal) VALUES ('g1', '{\"id\":7}');"
      "INSERT INTO settings(key, value, updated_at) VALUES ('panic', X'00', 1);";
  // Reads the documents as hex, so the exact bytes can be compared even for rows that don't parse.
  // It opens the database on its own, because it runs before the engine starts and again after it
  // has stopped.
  const auto stored = [&] {
    auto db = store::migrate_database(dir_.path());
    EXPECT_TRUE(db);
    auto rows = db->with_reader_connection([](store::Connection& c) {
      return store::query_rows(c,
                               "SELECT id || '=' || hex(rule) FROM alert_rules UNION ALL "
                               "SELECT id || '=' || hex(command) FROM commands UNION ALL "
                               "SELECT id || '=' || hex(timer) FROM timers UNION ALL "
                               "SELECT id || '=' || hex(goal) FROM goals UNION ALL "
                               "SELECT key || '=' || hex(value) FROM settings WHERE key = 'panic'",
                               {}, store::col0_text);
    });
    EXPECT_TRUE(rows);
    return rows ? *rows : std::vector<std::string>{};
  };
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->with_write_transaction([&](store::Connection& c) { return c.execute_batch(kDamage); }));
  }
  const std::vector<std::string> before = stored();
  base::testing::LogCapture log;
  auto engine = must_start();
  ASSERT_TRUE(engine);
  const auto report = start_report(*engine);
  std::vector<std::string> rows;
  for (const auto& r : report.damaged_rows) rows.push_back(r.table + ":" + r.id);
  // The order of the report is part of the check: rules, commands, timers, then goals. The notices
  // below follow it.
  EXPECT_EQ(rows, (std::vector<std::string>{"alert_rules:tip", "commands:c1", "timers:t1", "goals:g1"}));
  ASSERT_EQ(report.damaged_rows.size(), 4u);
  EXPECT_TRUE(report.damaged_rows[1].error.starts_with("database error: Invalid column type Blob"))
      << report.damaged_rows[1].error;
  ASSERT_EQ(report.damaged_settings.size(), 1u);
  EXPECT_EQ(report.damaged_settings[0].key, "panic");
  EXPECT_TRUE(log.contains("a saved row couldn't be read; it is left out until it is saved again table=alert_rules id=tip"));
  const auto notices = start_report_notices(report);
  // One notice for the damaged setting plus one for each of the four rows. The rows begin at index
  // 1, so notices[1] belongs to damaged_rows[0] and notices[4] to damaged_rows[3].
  ASSERT_EQ(notices.size(), 5u);
  EXPECT_EQ(notices[1].message, "A saved alert rule couldn't be read, so it is left out.");
  EXPECT_EQ(notices[1].key, "rows:alert_rules:tip");
  EXPECT_EQ(notices[1].detail, report.damaged_rows[0].error);
  EXPECT_EQ(notices[2].message, "A saved chat command couldn't be read, so it is left out.");
  EXPECT_EQ(notices[3].message, "A saved timer couldn't be read, so it is left out.");
  EXPECT_EQ(notices[4].message, "A saved goal couldn't be read, so it is left out.");
  engine_shutdown(*engine);
  // Compared after the shutdown, so a write made while the engine was running or stopping would
  // show up as well.
  EXPECT_EQ(stored(), before);  // nothing rewritten or removed
}

// SQLite opens a file of zero bytes as a new, empty store; the user's data
// is then only in the backups, and the start says so.
TEST_F(EngineStart, AnEmptyDatabaseFileNamesTheNewestBackup) {
  std::string newest;
  {
    auto db = store::migrate_database(dir_.path());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->backup_database("manual"));
    newest = store::list_backups(dir_.path())->front().id;
  }
  // The journal files go first, so that no pages of the old data are left beside the emptied file.
  // Removing a file that isn't there is no error, so it doesn't matter whether the close already
  // deleted them.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(dir_.path() / (std::string("corvalith.db") + suffix));
  std::filesystem::resize_file(dir_.path() / "corvalith.db", 0);
  auto engine = must_start();
  ASSERT_TRUE(engine);
  const auto report = start_report(*engine);
  EXPECT_EQ(report.empty_database_backup, newest);
  const auto notices = start_report_notices(report);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, "The database file was empty, so Corvalith started with no data.");
  EXPECT_EQ(notices[0].detail, "Your newest backup is " + newest +
                                   ". Restore it from the backups list to get your data back.");
  engine_shutdown(*engine);

  // Without a backup there is nothing to point at; and a store in use is no empty file.
  store::testing::TempFolder bare;
  // Opening the stream creates the file with zero bytes: the same empty database as above, but in
  // a folder without backups.
  std::ofstream(bare.path() / "corvalith.db").flush();
  auto fresh = async::block_on(runtime_.executor(),
                               engine_start(EnvConfig{}, bare.path(), std::make_shared<store::MemorySecrets>()));
  // Three layers have to be opened: the result of block_on, the result of the start and the engine
  // pointer, hence the three stars below.
  ASSERT_TRUE(fresh && *fresh);
  EXPECT_FALSE(start_report(***fresh).empty_database_backup);
  engine_shutdown(***fresh);
  // The earlier start filled the file with its tables, so it is no longer empty. The backup still
  // exists but is not offered a second time.
  auto again = must_start();
  ASSERT_TRUE(again);
  EXPECT_FALSE(start_report(*again).empty_database_backup);
}

TEST_F(EngineStart, PushAfterShutdownIsRefused) {
  auto engine = must_start();
  ASSERT_TRUE(engine);
  engine_shutdown(*engine);
  // The handle is still held, so the event reaches a living engine that has been shut down and
  // must be turned away with an error, not silently accepted.
  auto pushed = async::block_on(runtime_.executor(), push_engine_event(*engine, core::Event{}));
  ASSERT_TRUE(pushed);
  ASSERT_FALSE(*pushed);
  EXPECT_EQ(to_text(pushed->error()), "the engine is shutting down");
}

}  // namespace
}  // namespace corvalith::engine
