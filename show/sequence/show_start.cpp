/*
 * Starts a show: clears away a stale one, claims the Starting stage, runs the configured steps
 * against the Studio, alerts, bot and Discord, then stores and publishes the session. The steps
 * await, so the state can change between them; the generation number claimed at the start tells
 * whether this start still owns the show. Most step failures are recorded in the session and the
 * start goes on, but a stream that won't start ends it. Until the session is stored, each way out
 * gives the stage back through StartGuard.
 */
#include "show/sequence/show_start.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/accounts/connectors.hpp"
#include "engine/action_error.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/clock.hpp"
#include "engine/handoffs/history_discord.hpp"
#include "engine/jobs/settings/apply_settings.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/streaminfo/stream_info_apply.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/rig/rig.hpp"
#include "show/rig/rig_stream.hpp"
#include "show/sequence/scene_switch_step.hpp"
#include "show/sequence/show_preflight_gate.hpp"
#include "show/sequence/show_steps.hpp"
#include "store/ids.hpp"
#include "store/secrets/secret_store.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::show {

namespace {

using engine::EngineError;
using engine::EngineResult;
using engine::ShowState;
using core::ShowStage;

constexpr std::string_view kShowRunning = "A show is already running. End it first, or cancel the countdown.";
constexpr std::string_view kShowEnding = "The show is ending. Wait a moment and try again.";
constexpr std::string_view kStartCancelled = "Show start was cancelled.";

EngineError cancelled() { return EngineError::conflict(std::string(kStartCancelled)); }

// Starting is left out on purpose: end_stale_show uses this test and must not end a start that is
// still under way. refusal() adds Starting itself.
bool show_on(ShowStage stage) {
  return stage == ShowStage::PreShow || stage == ShowStage::Countdown || stage == ShowStage::Live;
}

// An Ending stage without the ending flag is let through, so a new start can replace a show that
// only waits for its delayed stop.
std::optional<EngineError> refusal(const ShowState& s) {
  if (s.stage == ShowStage::Starting || show_on(s.stage)) return EngineError::conflict(std::string(kShowRunning));
  if (s.ending) return EngineError::conflict(std::string(kShowEnding));
  return std::nullopt;
}

// Gives the stage back when the start ends without storing its session, also
// when its caller drops it mid-way.
struct StartGuard {
  const engine::Engine& engine;
  std::uint64_t generation;
  bool armed = true;
  StartGuard(const engine::Engine& e, std::uint64_t value) : engine(e), generation(value) {}
  // A copy would run the destructor's reset a second time.
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  ~StartGuard() {
    if (!armed) return;
    engine.show().with([&](ShowState& s) {
      // Resets only what this start claimed. A newer generation belongs to another operation, and
      // a stage other than Starting has already been settled.
      if (s.generation != generation || s.stage != ShowStage::Starting) return;
      s.stage = ShowStage::Idle;
      s.went_live = false;
    });
  }
};

// Ends a show left on whose stream has stopped, so a new start may begin.
async::Task<void> end_stale_show(const engine::Engine& engine, const core::ShowConfig& config,
                                 std::optional<bool> stream) {
  auto seen = engine.show().with([&](const ShowState& s) -> std::optional<std::uint64_t> {
    // Only a show that is tied to a stream can be stale. Without this, a pre-show that was never
    // meant to stream would be ended because nothing is streaming.
    const bool streams = s.went_live || config.start_stream || stream == std::optional<bool>(true);
    if (!show_on(s.stage) || !streams) return std::nullopt;
    return s.generation;
  });
  if (!seen) co_return;
  // Stays false when no running Studio is found, so a show left on after the Studio closed is
  // ended too.
  bool running = false;
  auto finding = rig_require_studio_running(engine);
  auto rig = co_await std::move(finding);
  if (rig) {
    auto asking = rig_stream_status(engine, *rig);
    auto live = co_await std::move(asking);
    running = !live || *live;  // a status that can't be read counts as running
  }
  if (running) co_return;
  auto ended = engine.show().with([&](ShowState& s) -> std::optional<core::ShowSession> {
    // The status was awaited, so the show may have been ended or replaced since; only the one seen
    // above may be closed.
    if (s.generation != *seen || !show_on(s.stage)) return std::nullopt;
    // A new number tells work that still holds the old one that its show is over.
    ++s.generation;
    s.countdown.reset();
    s.at_zero_token.reset();
    s.went_live = false;
    s.stage = ShowStage::Idle;
    // The stage is already reset by now; without a session there is just nothing to publish.
    if (!s.session) return std::nullopt;
    s.session->phase = core::SessionPhase::Ended;
    s.session->ended_at = engine.clock().now_unix_ms();
    s.session->countdown_ends_at.reset();
    return s.session;
  });
  if (ended) engine::show_view(engine, std::move(ended));
}

async::Task<core::ShowStep> stream_info_step(engine::EngineRef engine, const std::string& preset_id,
                                             std::optional<std::string>& title) {
  const core::ShowStep gone{"stream_info", "Stream info", "failed", "The preset doesn't exist any more."};
  auto finding = engine::find_stream_info_preset(*engine, preset_id);
  auto preset = co_await std::move(finding);
  if (!preset) co_return gone;
  // Handed out before the info is applied, so the Discord post has the title even when a platform
  // refuses it.
  title = preset->info.title;
  auto applying = engine::apply_stream_info_all(engine, preset->info, std::nullopt, std::nullopt);
  auto applied = co_await std::move(applying);
  if (!applied) co_return core::ShowStep{"stream_info", "Stream info", "failed", engine::to_text(applied.error())};
  std::vector<std::string> failures;
  for (const auto& r : applied->results) {
    if (r.ok) continue;
    failures.push_back(std::string(core::platform_label(r.platform)) + ": " + (r.error ? r.error->message : "failed"));
  }
  if (failures.empty()) {
    co_return core::ShowStep{"stream_info", "Stream info", "done",
                             "\"" + preset->name + "\" sent to " + std::to_string(applied->ok) + " platform(s)."};
  }
  // One accepted platform is enough for "done". With three platforms and one refusal, ok is 2 and
  // the step is done with the refusal as its detail; with ok at 0 it is failed.
  co_return core::ShowStep{"stream_info", "Stream info", applied->ok == 0 ? "failed" : "done", join_texts(failures, " ")};
}

async::Task<core::ShowStep> alerts_step(engine::EngineRef engine) {
  auto locking = engine->alerts().lock();
  auto locked = co_await std::move(locking);
  const bool paused = locked.queue().paused;
  // Released once the flag is read, so the lock isn't held while the queue is being resumed.
  locked.unlock();
  if (!paused) co_return core::ShowStep{"alerts", "Alerts", "done", "On."};
  auto resuming = engine::resume_alert_queue(*engine);
  (void)co_await std::move(resuming);
  co_return core::ShowStep{"alerts", "Alerts", "done", "Alerts were paused; they're on now."};
}

async::Task<core::ShowStep> bot_step(engine::EngineRef engine) {
  engine::SettingsPatch patch;
  patch["bot_enabled"] = json::Value(true);
  auto patching = engine::apply_settings_patch(*engine, std::move(patch));
  auto patched = co_await std::move(patching);
  if (!patched) co_return core::ShowStep{"bot", "Bot and timers", "failed", engine::to_text(patched.error())};
  co_return core::ShowStep{"bot", "Bot and timers", "done", "On."};
}

async::Task<core::ShowStep> discord_step(engine::EngineRef engine, std::optional<std::string> title) {
  // Shared by each case with nowhere to post: settings that can't be read or are switched off, and
  // a webhook that can't be read, isn't stored or is empty.
  const core::ShowStep none{"discord", "Discord post", "skipped", "No Discord webhook (Settings, Discord)."};
  auto loading = engine::load_setting_job<engine::DiscordSetting>(*engine);
  auto config = co_await std::move(loading);
  if (!config || !config->enabled) co_return none;
  auto webhook = engine->secrets().get("discord-webhook");
  if (!webhook || !*webhook || (*webhook)->empty()) co_return none;
  if (!engine::discord_post_available(*engine)) {
    co_return core::ShowStep{"discord", "Discord post", "failed", "The go-live post isn't available in this version."};
  }
  std::optional<core::Platform> platform;
  // The order decides: with connectors for both Youtube and Kick, Youtube is taken. With none,
  // platform stays empty and the post is still spawned.
  for (auto p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
    if (engine->connectors().connector_for(p)) {
      platform = p;
      break;
    }
  }
  // Spawned and not awaited, so the start doesn't wait for Discord; "done" only means the post is
  // on its way.
  engine::spawn_discord_post(engine, platform, std::move(title));
  co_return core::ShowStep{"discord", "Discord post", "done", "Posting your go-live message."};
}

}  // namespace

// force skips the pre-flight gate. stream overrides the config's start_stream when it has a value,
// and nullopt leaves the choice to the config.
async::Task<EngineResult<core::ShowSession>> start_show(engine::EngineRef engine, bool force,
                                                        std::optional<bool> stream) {
  const engine::Engine& e = *engine;
  const auto first = e.studio().show();
  const bool went_live = stream.value_or(first.start_stream);
  auto stale = end_stale_show(e, first, stream);
  co_await std::move(stale);
  // An early answer before the lock is taken. The same check inside the lock is the one that
  // counts, as the state can change while waiting for it.
  if (auto refused = e.show().with([](const ShowState& s) { return refusal(s); })) {
    co_return std::unexpected(std::move(*refused));
  }

  std::uint64_t mine = 0;
  {
    // The change to Starting is one step with the encoder starts.
    studio::LockChain locks(e.studio_locks());
    // Held over both the benchmark check and the change of stage, so neither can be overtaken by
    // another holder of the Encoder lock.
    co_await locks.take(studio::StudioLock::Encoder);
    if (auto free = engine::refuse_while_benchmark_runs(e); !free) co_return std::unexpected(std::move(free.error()));
    auto refused = e.show().with([&](ShowState& s) -> std::optional<EngineError> {
      if (auto r = refusal(s)) return r;
      // A delayed stop left by the last show would otherwise switch off the stream of this one.
      engine::cancel_stop_task(s);
      s.stop_pending = false;
      // From here on, any other number in the state means this start has been overtaken.
      mine = ++s.generation;
      s.stage = ShowStage::Starting;
      s.countdown.reset();
      s.at_zero_token.reset();
      s.went_live = went_live;
      return std::nullopt;
    });
    if (refused) co_return std::unexpected(std::move(*refused));
  }
  // Made only after the stage was claimed, so the refusals above leave the state alone.
  StartGuard guard{e, mine};
  auto moved_on = [&] { return e.show().with([&](const ShowState& s) { return s.generation != mine; }); };

  if (!force) {
    auto checking = preflight_gate(engine);
    auto gate = co_await std::move(checking);
    // Asked before the gate's result, so a start cancelled during the check reports the cancel and
    // not the failing rows.
    if (moved_on()) co_return std::unexpected(cancelled());
    if (!gate) co_return std::unexpected(std::move(gate.error()));
  }

  // Read again because the waits above may have let the settings change; the steps below use this
  // copy.
  const auto config = e.studio().show();
  const bool start_stream = stream.value_or(config.start_stream);
  const std::int64_t started_at = e.clock().now_unix_ms();
  std::vector<core::ShowStep> steps;
  std::optional<std::string> title;

  std::optional<EngineResult<Rig>> rig;
  bool started_stream = false;
  // A start cancelled after its stream went on turns the stream off again.
  auto cancel_with_rollback = [&]() -> async::Task<EngineError> {
    // Only a stream that this start switched on is rolled back, and only if the Studio reports it
    // as live.
    if (started_stream && rig && *rig) {
      auto asking = rig_stream_status(e, **rig);
      auto live = co_await std::move(asking);
      if (live && *live) {
        auto stopping = rig_set_streaming(e, **rig, false);
        (void)co_await std::move(stopping);
      }
    }
    co_return cancelled();
  };

  if (config.preset_id) {
    auto informing = stream_info_step(engine, *config.preset_id, title);
    steps.push_back(co_await std::move(informing));
  }
  if (moved_on()) co_return std::unexpected(cancelled());

  // Each later use of *rig sits behind one of these conditions, so the optional is filled by then.
  // A new step that uses the rig must be added here. The inner result can still hold an error,
  // which each step handles itself.
  const bool needs_rig = config.starting_scene || config.live_scene || config.countdown_s != 0 ||
                         config.replay_buffer || start_stream;
  if (needs_rig) {
    auto finding = rig_require_studio_running(e);
    rig.emplace(co_await std::move(finding));
  }
  // With no live scene configured, the scene on air now is remembered as one, so this must come
  // before the switch to the starting scene. With "Game" on air and "Intro" as the starting scene,
  // the session's live scene is "Game"; if "Intro" or the ending scene is already on air, it stays
  // empty.
  std::optional<std::string> live_scene = config.live_scene;
  if (!live_scene && rig && *rig) {
    auto reading = rig_current_state(e, **rig);
    auto state = co_await std::move(reading);
    if (state && state->current && *state->current != config.starting_scene.value_or("") &&
        *state->current != config.ending_scene.value_or("")) {
      live_scene = state->current;
    }
  }
  if (moved_on()) co_return std::unexpected(cancelled());

  if (config.replay_buffer) {
    if (!*rig) {
      steps.push_back({"replay", "Replay buffer", "failed", engine::to_text(rig->error())});
    } else {
      auto starting = rig_start_replay_buffer(e, **rig);
      auto started = co_await std::move(starting);
      steps.push_back(started ? core::ShowStep{"replay", "Replay buffer", "done", "Running, so \"clip that\" works."}
                              : core::ShowStep{"replay", "Replay buffer", "failed", engine::to_text(started.error())});
    }
  }
  if (moved_on()) co_return std::unexpected(cancelled());

  if (config.starting_scene) {
    auto switching = switch_scene_step(e, "starting_scene", "Starting scene", *config.starting_scene, &*rig);
    steps.push_back(co_await std::move(switching));
  }
  // The last check before the stream: up to here a cancel has no stream to turn off, so it needs
  // no rollback.
  if (moved_on()) co_return std::unexpected(cancelled());

  if (start_stream) {
    std::optional<std::string> stream_error;
    if (!*rig) {
      stream_error = engine::to_text(rig->error());
    } else {
      auto starting = rig_set_streaming(e, **rig, true);
      auto started = co_await std::move(starting);
      if (started) {
        started_stream = true;
        steps.push_back({"stream", "Go live", "done", std::string(rig_name(**rig)) + " is streaming."});
      } else {
        stream_error = engine::to_text(started.error());
      }
    }
    if (stream_error) {
      // Leaves without a session, so the steps gathered so far are dropped and the guard sets the
      // stage back to Idle.
      co_return std::unexpected(EngineError::action(engine::action_error_new(
          502, "stream_start_failed", "The stream didn't start: " + *stream_error,
          "Check the stream key and your internet in Go live, then press Go live again.")));
    }
  }
  // From this point the stream may be on, so each cancel goes through the rollback.
  if (moved_on()) co_return std::unexpected(co_await cancel_with_rollback());

  if (config.alerts_on) {
    auto resuming = alerts_step(engine);
    steps.push_back(co_await std::move(resuming));
  }
  if (config.bot_on) {
    auto patching = bot_step(engine);
    steps.push_back(co_await std::move(patching));
  }
  if (moved_on()) co_return std::unexpected(co_await cancel_with_rollback());

  if (config.discord) {
    auto posting = discord_step(engine, title);
    steps.push_back(co_await std::move(posting));
  }

  // Kept when there is neither a countdown nor a configured live scene: the show then waits in
  // PreShow to be cut to live.
  ShowStage stage = ShowStage::PreShow;
  auto phase = core::SessionPhase::Starting;
  std::optional<std::int64_t> countdown_ends_at;
  std::optional<engine::ShowCountdown> countdown;
  if (config.countdown_s > 0) {
    const std::string seconds = std::to_string(config.countdown_s);
    steps.push_back({"countdown", "Countdown", "waiting",
                     config.at_zero.switch_scene ? seconds + " seconds, then the live scene." : seconds + " seconds."});
    countdown_ends_at = e.clock().now_unix_ms() + std::int64_t{config.countdown_s} * 1000;
    // Two clocks: the session gets a wall-clock end, 10 seconds giving now plus 10000 ms, while
    // the countdown itself starts from the steady clock, which changes to the system time don't
    // move.
    countdown = engine::ShowCountdown{std::chrono::seconds(config.countdown_s), e.clock().steady_ms()};
    stage = ShowStage::Countdown;
    phase = core::SessionPhase::Countdown;
  } else if (config.live_scene) {
    // Discord was awaited since the last check; a cancelled start must not put the live scene on
    // air.
    if (moved_on()) co_return std::unexpected(co_await cancel_with_rollback());
    auto switching = switch_scene_step(e, "live_scene", "Live scene", *config.live_scene, &*rig);
    steps.push_back(co_await std::move(switching));
    stage = ShowStage::Live;
    phase = core::SessionPhase::Live;
  }

  core::ShowSession session{store::new_ulid(), phase, started_at, countdown_ends_at, live_scene, std::nullopt,
                            std::move(steps)};
  const bool stored = e.show().with([&](ShowState& s) {
    // Checked and stored in the same with() call, so no cancel can slip in between the two.
    if (s.generation != mine || s.stage != ShowStage::Starting) return false;
    s.stage = stage;
    s.countdown = countdown;
    s.session = session;
    return true;
  });
  if (!stored) co_return std::unexpected(co_await cancel_with_rollback());
  // Disarmed only once the session is stored, as the stage now belongs to the show.
  guard.armed = false;
  engine::show_view(e, session);
  co_return session;
}

}  // namespace corvalith::show
