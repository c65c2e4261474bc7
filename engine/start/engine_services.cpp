// The Engine's services, built from its parts: the one place that knows the
// type of every service, so it stands with the start, above them all.
#include "engine/engine.hpp"

#include <atomic>
#include <type_traits>
#include <utility>

#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/actions/cooldowns.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/bus/credits_frames.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/chat/watch_time.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/addresses.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/chat/chat_highlight.hpp"
#include "engine/chat/chat_memory.hpp"
#include "engine/chat/platform_key_set.hpp"
#include "engine/clips/clip_jobs.hpp"
#include "engine/alerts/speech_queue.hpp"
#include "engine/clock.hpp"
#include "engine/engine_parts.hpp"
#include "engine/events/duplicate_events.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/events/item_numbers.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/studio_host/held_items.hpp"
#include "studio/host/studio_locks.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/health/open_health_record.hpp"
#include "engine/jobs/settings/setting_save_locks.hpp"
#include "engine/music/music_state.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/running_marker.hpp"
#include "engine/settings/start_report.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/updates/update_state.hpp"
#include "store/db/database.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

// engine.hpp names the executor by its Asio type so that it need not include Asio.
static_assert(std::is_same_v<async::Executor, boost::asio::any_io_executor>);

// Holds all of the engine's services in one heap object. Members are built in the order they are
// declared and destroyed in reverse, so a member may borrow only from one declared above it. Check
// for such a borrow before moving a line.
struct Engine::Services {
  // Takes the parts over by move; every member not listed here builds itself from its default. The
  // parts must bring a store and a secret store, since the accessors dereference both without a
  // check. A null clock is allowed and selects SystemClock, so the clock pointer is set either
  // way.
  explicit Services(EngineParts parts)
      : executor(std::move(parts.executor)),
        store(std::move(parts.db)),
        env(std::move(parts.env)),
        secrets(std::move(parts.secrets)),
        addresses(std::move(parts.data_folder)),
        settings(std::move(parts.settings)),
        clock(parts.clock ? std::move(parts.clock) : std::make_shared<SystemClock>()) {}

  // The executor and the store stand at the top, so they are destroyed after the services declared
  // below them.
  async::Executor executor;
  // Shared, because store_handle() gives out co-ownership: the database object lives until the
  // last handle is dropped, which can be later than the engine's own end.
  std::shared_ptr<store::Database> store;
  EnvConfig env;
  std::shared_ptr<store::SecretStore> secrets;

  EngineAddresses addresses;
  StateLock state_lock;
  SettingsService settings;
  SettingSaveLocks setting_saves;
  StartReportSlot start_report;
  std::shared_ptr<Clock> clock;
  AlertQueueService alerts;
  AlertDecisions decisions;
  Handoffs handoffs;
  // Before the Studio's locks, which borrow its go-live lock.
  GoLiveState golive;
  // Borrows a lock that lives inside golive. Declared above golive, it would be handed a member
  // that isn't built yet, and it would outlive that lock at destruction.
  studio::StudioLocks studio_locks{golive.golive_lock};
  DuplicateEvents duplicates;
  EventQueue events;
  ItemNumbers item_numbers;
  LiveBus bus;
  StateChanges state_changes;
  PlatformChangeCounters platform_changes;
  ChannelTotalsCache channel_totals;
  Connectors connectors;
  // The next two members have the same type, as do held_messages and tts_cleanup_blocked. The
  // compiler can't notice if their accessors are swapped, so check the names by eye when editing
  // them.
  LiveFlag live_flag;
  LiveFlag studio_streaming;
  CreditsTexts credits_texts;
  StudioTools studio;
  ShowControl show;
  ObswsHub obsws;
  ObsLinkState obs_link;
  ChatSpeech chat_speech;
  ChatMemory chat_memory;
  ChatHighlight chat_highlight;
  MarkerRecord marker;
  MusicState music;
  OpenHealthRecord health;
  LiveWatchRecords live_watch;
  PlatformKeySet held_messages;
  PlatformKeySet tts_cleanup_blocked;
  HeldTable held_items;
  Cooldowns cooldowns;
  WatchTime watch_time;
  StreamLabels labels;
  // Made together with the engine, which is why builtin_designs() can dereference it unchecked. It
  // is shared for the same reason as the store: a holder of the handle may outlive the engine.
  std::shared_ptr<BuiltinDesigns> builtin_designs = std::make_shared<BuiltinDesigns>();
  EngineTasks tasks;
  Updates updates;
  ClipJobs clip_jobs;
  // Goes from false to true once, in begin_shutdown, and nothing here sets it back. It is atomic
  // so that calls from several threads at once still agree on which came first.
  std::atomic<bool> shut_down{false};
};

// Because the services sit behind a pointer, their addresses stay fixed, and a reference from an
// accessor is good for as long as the engine lives, but no longer.
Engine::Engine(EngineParts parts) : services_(std::make_unique<Services>(std::move(parts))) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// definition of Services, which only this file has.
Engine::~Engine() = default;

const async::Executor& Engine::executor() const { return services_->executor; }
// The accessors are const but hand out references that can be written through, since the constness
// of Engine doesn't pass through the pointer. A function that takes a const Engine can therefore
// still change the store or a service.
store::Database& Engine::store() const { return *services_->store; }
// For work that may still run after the engine is gone. The plain reference from store() doesn't
// keep the database alive.
std::shared_ptr<store::Database> Engine::store_handle() const { return services_->store; }
const EnvConfig& Engine::env() const { return services_->env; }
store::SecretStore& Engine::secrets() const { return *services_->secrets; }

EngineAddresses& Engine::addresses() const { return services_->addresses; }
StateLock& Engine::state_lock() const { return services_->state_lock; }
SettingsService& Engine::settings() const { return services_->settings; }
SettingSaveLocks& Engine::setting_saves() const { return services_->setting_saves; }
StartReportSlot& Engine::start_report() const { return services_->start_report; }
AlertQueueService& Engine::alerts() const { return services_->alerts; }
AlertDecisions& Engine::decisions() const { return services_->decisions; }
Clock& Engine::clock() const { return *services_->clock; }
Handoffs& Engine::handoffs() const { return services_->handoffs; }
studio::StudioLocks& Engine::studio_locks() const { return services_->studio_locks; }
DuplicateEvents& Engine::duplicates() const { return services_->duplicates; }
EventQueue& Engine::events() const { return services_->events; }
ItemNumbers& Engine::item_numbers() const { return services_->item_numbers; }
LiveBus& Engine::bus() const { return services_->bus; }
StateChanges& Engine::state_changes() const { return services_->state_changes; }
PlatformChangeCounters& Engine::platform_changes() const { return services_->platform_changes; }
ChannelTotalsCache& Engine::channel_totals() const { return services_->channel_totals; }
Connectors& Engine::connectors() const { return services_->connectors; }
LiveFlag& Engine::live_flag() const { return services_->live_flag; }
GoLiveState& Engine::golive() const { return services_->golive; }
LiveFlag& Engine::studio_streaming() const { return services_->studio_streaming; }
CreditsTexts& Engine::credits_texts() const { return services_->credits_texts; }
WatchTime& Engine::watch_time() const { return services_->watch_time; }
StreamLabels& Engine::labels() const { return services_->labels; }
BuiltinDesigns& Engine::builtin_designs() const { return *services_->builtin_designs; }
// Gives co-ownership, where builtin_designs() gives a reference tied to the engine's life.
std::shared_ptr<BuiltinDesigns> Engine::builtin_designs_handle() const { return services_->builtin_designs; }
StudioTools& Engine::studio() const { return services_->studio; }
ShowControl& Engine::show() const { return services_->show; }
ObswsHub& Engine::obsws() const { return services_->obsws; }
ObsLinkState& Engine::obs_link() const { return services_->obs_link; }
ChatSpeech& Engine::chat_speech() const { return services_->chat_speech; }
ChatMemory& Engine::chat_memory() const { return services_->chat_memory; }
ChatHighlight& Engine::chat_highlight() const { return services_->chat_highlight; }
MarkerRecord& Engine::marker() const { return services_->marker; }
MusicState& Engine::music() const { return services_->music; }
Updates& Engine::updates() const { return services_->updates; }
ClipJobs& Engine::clip_jobs() const { return services_->clip_jobs; }
OpenHealthRecord& Engine::health() const { return services_->health; }
LiveWatchRecords& Engine::live_watch() const { return services_->live_watch; }
HeldTable& Engine::held_items() const { return services_->held_items; }
PlatformKeySet& Engine::held_messages() const { return services_->held_messages; }
PlatformKeySet& Engine::tts_cleanup_blocked() const { return services_->tts_cleanup_blocked; }
Cooldowns& Engine::cooldowns() const { return services_->cooldowns; }
EngineTasks& Engine::tasks() const { return services_->tasks; }

// exchange returns the previous value, so the first caller gets true and every later one false. If
// two threads call at once, one reads false and returns true, the other reads true and returns
// false, so only one of them is told to do the shutdown.
bool Engine::begin_shutdown() { return !services_->shut_down.exchange(true); }

}  // namespace corvalith::engine
