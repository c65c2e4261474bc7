// The Engine: the one engine object of the process, shared by reference counting
// among the local server, the shell, the Studio host and every engine task. It
// owns the database handle, the event queue, the live and overlay buses, the
// in-memory settings and the state of the feature tasks; each part has its own
// lock, held only to copy or swap, never across a wait.
//
//   auto engine = co_await engine_start(runtime.executor(), std::move(env), data_folder, secrets);
//   ...
//   engine_shutdown(**engine);
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/watch.hpp"
#include "core/bot/bot_modules.hpp"
#include "core/labels/counters.hpp"
#include "core/settings/feature_defaults.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/show/show_config.hpp"
#include "engine/channel_totals_cache.hpp"
#include "engine/chat_memory.hpp"
#include "engine/connector_map.hpp"
#include "engine/env_config.hpp"
#include "engine/error.hpp"
#include "engine/event_queue.hpp"
#include "engine/live_bus.hpp"
#include "engine/obsws_hub.hpp"
#include "engine/running_marker.hpp"
#include "engine/settings/settings_state.hpp"
#include "engine/speech_queue.hpp"
#include "engine/studio/studio_bench.hpp"
#include "store/db/database.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/health_record.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kLocalServerBase = "http://127.0.0.1:47820";
inline constexpr std::string_view kStreamElementsBase = "https://api.streamelements.com/kappa/v2";
inline constexpr std::string_view kFontCatalogBase = "https://fonts.googleapis.com";

// The Studio tools' settings, each replaced whole under its own lock.
struct StudioTools {
  mutable std::shared_mutex counters_mutex;
  std::vector<core::CounterDef> counters;
  mutable std::shared_mutex modules_mutex;
  core::ModulesConfig modules;
  mutable std::shared_mutex scenes_mutex;
  core::ScenesConfig scenes;
  mutable std::shared_mutex moments_mutex;
  core::MomentsConfig moments;
  mutable std::shared_mutex show_mutex;
  core::ShowConfig show;
  mutable std::shared_mutex bench_mutex;
  std::optional<PersistedStudioBench> bench;
  mutable std::mutex counter_values_mutex;
  std::map<std::string, std::int64_t> counter_values;
};

// The alert queue's state, saved by the queue's own operations.
struct AlertQueueSlot {
  mutable std::mutex mutex;
  core::AlertQueue queue;
};

// The recently seen event keys the event pipeline drops repeats by: 15
// minutes, at most 50,000 keys.
struct DuplicateEvents {
  mutable std::mutex mutex;
  core::DuplicateWindow window = core::new_windowed_key_set();
};

// What a start had to work around, for the page to show.
struct StartReport {
  std::vector<DamagedSetting> damaged_settings;
  std::optional<std::string> restore_refused;  // why a staged backup was not restored
  std::optional<std::string> restored_backup;  // the id of the backup restored
  std::vector<store::DamagedRow> damaged_rows;  // saved records left out of this run
  // The newest backup, when the database file was found empty (zero bytes)
  // and the run started from an empty store.
  std::optional<std::string> empty_database_backup;
};

struct Engine {
  Engine(async::Executor executor, std::shared_ptr<store::Database> db, std::filesystem::path data_folder,
         EnvConfig env, std::shared_ptr<store::SecretStore> secrets, SettingsState settings);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  async::Executor executor;
  std::shared_ptr<store::Database> store;
  EnvConfig env;
  std::shared_ptr<store::SecretStore> secrets;

  // The one asynchronous lock of every read-change-write of settings.
  async::Mutex state_lock;
  mutable std::shared_mutex settings_mutex;
  SettingsState settings;

  AlertQueueSlot alerts;
  DuplicateEvents duplicates;
  EventQueue events;
  LiveBus bus;
  // Numbers for queued items (alerts, speech, ...), from the start time in microseconds.
  std::atomic<std::uint64_t> item_seq;
  async::WatchSender<std::uint64_t> state_changed;
  std::atomic<std::uint64_t> state_changes{0};
  PlatformChangeCounters platform_changes;

  std::string local_server_base{kLocalServerBase};
  std::string streamelements_base{kStreamElementsBase};
  std::string font_catalog_base{kFontCatalogBase};

  StudioTools studio;
  ChannelTotalsCache channel_totals;
  ObswsHub obsws;
  ChatSpeech chat_speech;
  MarkerRecord marker;
  ChatMemory chat_memory;
  ChatHighlightSlot chat_highlight;

  mutable std::mutex health_mutex;
  std::optional<store::StreamHealthRecord> open_health_record;

  mutable std::mutex report_mutex;
  StartReport start_report;

  mutable std::mutex tasks_mutex;
  std::optional<async::AbortHandle> viewers_task;
  std::optional<async::AbortHandle> channel_totals_task;
  std::vector<async::AbortHandle> background_tasks;

  std::atomic<bool> shut_down{false};

  // The data folder, when the engine has one.
  std::optional<std::filesystem::path> data_folder() const;
  std::string server_base_url() const;
  // Stored without its trailing "/"s.
  void set_server_base_url(std::string_view url);

 private:
  mutable std::mutex data_folder_mutex_;
  std::optional<std::filesystem::path> data_folder_;
  mutable std::shared_mutex server_base_mutex_;
  std::string server_base_url_;
};

using EngineRef = std::shared_ptr<Engine>;

// Bumps the change signal that the viewer tracking and others wait on.
void notify_state_changed(Engine& engine);

// A copy of the application settings, taken under the read lock.
EngineSettings app_settings(const Engine& engine);

StartReport start_report(const Engine& engine);

// The one way into the event queue; "the engine is shutting down" once it has closed.
async::Task<EngineResult<void>> push_engine_event(Engine& engine, core::Event event);

// Publishes a notice on the live bus.
void publish_notice(Engine& engine, Notice notice);

}  // namespace corvalith::engine
