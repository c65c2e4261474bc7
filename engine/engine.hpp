// The Engine: the one engine object of the process, shared by reference counting
// among the local server, the shell, the Studio host and every engine task. It
// holds the database handle, the environment configuration and the secret
// store, and owns the engine's services; each service keeps its state private
// behind its own lock, held only to copy or swap, never across a wait. This
// header only names the services: a feature includes the header of each
// service it uses. The services are built in engine/start/engine_services.cpp,
// the one file above them all.
//
//   auto engine = co_await engine_start(std::move(env), data_folder, secrets);
//   auto view = co_await pause_alert_queue(*engine);   // "engine/alerts/dispatcher.hpp"
//   engine_shutdown(*engine);
#pragma once

#include <memory>

namespace boost::asio {
class any_io_executor;
}

namespace corvalith::store {
class Database;
class SecretStore;
}  // namespace corvalith::store

namespace corvalith::studio {
class StudioLocks;
}

namespace corvalith::engine {

struct EngineParts;
struct EnvConfig;
class AlertDecisions;
class AlertQueueService;
class ChannelTotalsCache;
class ChatHighlight;
class ChatMemory;
class ChatSpeech;
class Connectors;
struct ClipJobs;
class Cooldowns;
class CreditsTexts;
class Clock;
class DuplicateEvents;
class EngineAddresses;
class EngineTasks;
class EventQueue;
class Handoffs;
struct HeldTable;
class ItemNumbers;
class LiveFlag;
struct LiveWatchRecords;
class GoLiveState;
class LiveBus;
class MarkerRecord;
class MusicState;
class ObswsHub;
class ObsLinkState;
class OpenHealthRecord;
class PlatformKeySet;
class PlatformChangeCounters;
class BuiltinDesigns;
struct WatchTime;
struct StreamLabels;
class SettingSaveLocks;
class SettingsService;
class StartReportSlot;
class StateChanges;
class StateLock;
class ShowControl;
class StudioTools;
class Updates;

// Held by EngineRef only: a task that outlives its caller takes a reference of its own.
class Engine : public std::enable_shared_from_this<Engine> {
 public:
  explicit Engine(EngineParts parts);  // "engine/engine_parts.hpp"
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Every service guards itself, so a const engine hands them out too.
  // async::Executor, from "base/async/task.hpp".
  const boost::asio::any_io_executor& executor() const;
  store::Database& store() const;
  // Another reference to the database handle, for a job that outlives the call.
  std::shared_ptr<store::Database> store_handle() const;
  const EnvConfig& env() const;
  store::SecretStore& secrets() const;

  // Where things are: the data folder, the local server's and outside addresses.
  EngineAddresses& addresses() const;
  // The one asynchronous lock of every read-change-write of settings.
  StateLock& state_lock() const;
  SettingsService& settings() const;
  // Saves of one settings key one at a time ("engine/jobs/settings/setting_save_locks.hpp").
  SettingSaveLocks& setting_saves() const;
  StartReportSlot& start_report() const;
  AlertQueueService& alerts() const;
  AlertDecisions& decisions() const;
  // The one clock of stored and queue times and of the engine's sleeps.
  Clock& clock() const;
  // The slots of neighbours not built yet ("engine/handoffs/handoffs.hpp"), and the
  // desktop's Studio host ("engine/studio_host/studio_host_slot.hpp").
  Handoffs& handoffs() const;
  // The asynchronous locks held across Studio host calls, in their one order
  // ("studio/host/studio_locks.hpp").
  studio::StudioLocks& studio_locks() const;
  DuplicateEvents& duplicates() const;
  EventQueue& events() const;
  ItemNumbers& item_numbers() const;
  LiveBus& bus() const;
  StateChanges& state_changes() const;
  PlatformChangeCounters& platform_changes() const;
  ChannelTotalsCache& channel_totals() const;
  // The connected platforms' connectors and their event tasks ("engine/accounts/connectors.hpp").
  Connectors& connectors() const;
  // Whether the stream is live, as the go-live loop sets it ("engine/golive/live_flag.hpp").
  LiveFlag& live_flag() const;
  // Going live: the settings at work, the local ingest, the running destinations ("engine/golive/golive_state.hpp").
  GoLiveState& golive() const;
  // Whether the built-in Studio streams for going live, as its stream start and
  // stop set it ("engine/studio_host/outputs/studio_streaming.hpp").
  LiveFlag& studio_streaming() const;
  // The end credits' written entries, kept between frames ("engine/bus/credits_frames.hpp").
  CreditsTexts& credits_texts() const;
  BuiltinDesigns& builtin_designs() const;
  WatchTime& watch_time() const;
  // The stream labels' state ("engine/labels/stream_labels.hpp").
  StreamLabels& labels() const;
  std::shared_ptr<BuiltinDesigns> builtin_designs_handle() const;  // the local server installs into it
  StudioTools& studio() const;
  // The one show state with its lock and signal ("engine/studio/show_state.hpp").
  ShowControl& show() const;
  ObswsHub& obsws() const;
  // The external OBS link's settings-file candidates and wake-up ("engine/obs/obs_link_state.hpp").
  ObsLinkState& obs_link() const;
  ChatSpeech& chat_speech() const;
  ChatMemory& chat_memory() const;
  ChatHighlight& chat_highlight() const;
  MarkerRecord& marker() const;
  // The music settings in force and what the music player reported ("engine/music/music_state.hpp").
  MusicState& music() const;
  OpenHealthRecord& health() const;
  // The live watch's health verdict, upload records and known sidechain loops
  // ("engine/health/live_watch_records.hpp").
  LiveWatchRecords& live_watch() const;
  // Chat messages held back by moderation ("engine/chat/platform_key_set.hpp").
  PlatformKeySet& held_messages() const;
  // Chatters whose held speech a moderation cleanup couldn't drop yet.
  PlatformKeySet& tts_cleanup_blocked() const;
  // What push-to-hold keys hold in the Studio ("engine/studio_host/held_items.hpp").
  HeldTable& held_items() const;
  // Actions held back a while after they ran ("engine/actions/cooldowns.hpp").
  Cooldowns& cooldowns() const;
  EngineTasks& tasks() const;
  // The clip jobs with their run slot ("engine/clips/clip_jobs.hpp").
  ClipJobs& clip_jobs() const;
  // The update state and the page's update requests ("engine/updates/update_state.hpp").
  Updates& updates() const;

  // True for the first caller only: the shut-down runs once.
  [[nodiscard]] bool begin_shutdown();

 private:
  struct Services;
  std::unique_ptr<Services> services_;
};

using EngineRef = std::shared_ptr<Engine>;

}  // namespace corvalith::engine
