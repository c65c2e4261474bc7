#include "engine/studio_host/outputs/studio_streaming.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text/utf8.hpp"
#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/golive/encode_plan_input.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/studio_host/outputs/lighter_stream_start.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/outputs/main_output_state.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_stream_cap.hpp"
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "engine/studio_host/encodes/twitch_eb_fetch.hpp"
#include "engine/updates/update_state.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

namespace {

void add_note(std::optional<std::string>& notes, std::optional<std::string> note) {
  if (!note) return;
  notes = notes ? *notes + " " + *note : std::move(*note);
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += base::decode_utf8(text, at).size;
  return count;
}

// A failed first start leaves nothing of itself running.
async::Task<void> undo_first_start(const Engine& engine) {
  auto stopping = stop_all_encode_groups(engine);
  co_await std::move(stopping);
  engine.golive().twitch_eb_config.set(std::nullopt);
  engine.studio_streaming().set(false);
}

// The Studio's single stream into the program's own local ingest.
async::Task<EngineResult<json::Value>> start_direct_stream(const Engine& engine, studio::StudioHost& host,
                                                           std::vector<ziroraraz::ExtraQuality> qualities) {
  auto ingest = local_ingest_address(engine);
  if (!ingest) co_return std::unexpected(std::move(ingest.error()));
  auto starting = host.start_stream(ingest->address, ingest->key, std::move(qualities));
  auto started = co_await std::move(starting);
  if (!started) co_return std::unexpected(describe_studio_error(std::move(started.error())));
  co_return std::move(*started);
}

async::Task<EngineResult<json::Value>> start_studio_outputs(const Engine& engine, studio::LockChain& locks) {
  co_await locks.take(studio::StudioLock::StudioSwitch);
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  const auto settings = co_await (*host)->settings();
  if (!settings) co_return std::unexpected(describe_studio_error(settings.error()));
  GoLiveState& state = engine.golive();
  state.video_profile.set(video_profile_from_settings(*settings));
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);

  const bool already_live = main_output_streams(co_await (*host)->group_status());
  // A stream that runs already keeps the versions it was started with.
  TwitchEbStart twitch_eb;
  if (!already_live) {
    // A fresh stream gives every destination a fresh chance: what held one back
    // last time would keep it out of the plan.
    forget_canvas_failures(state, golive_config_clone(state), golive::DestinationCanvas::Main);
    state.start_blocked_reasons.set({});
    state.blocked_standbys.set({});
    auto fetching = fetch_twitch_eb_config(engine, *settings);
    twitch_eb = co_await std::move(fetching);
  }

  // A running stream with no go-live session keeps streaming directly; every
  // other start opens the planned encode groups, when there are any.
  std::optional<json::Value> result;
  std::optional<std::string> group_notes;
  if (!already_live || golive_session_active(state)) {
    if (!already_live && (*host)->is_available()) engine.studio_streaming().set(true);
    auto opening = open_planned_encode_groups(engine, *host);
    auto opened = co_await std::move(opening);
    if (opened && !*opened) {
      if (!already_live) {
        auto undoing = undo_first_start(engine);
        co_await std::move(undoing);
      }
      co_return std::unexpected(describe_studio_error(std::move(opened->error())));
    }
    if (opened) {
      result = std::move(**opened);
      const std::string member(kGroupNotesMember);
      if (result->is_object() && result->contains(member) && (*result)[member].is_string()) {
        group_notes = (*result)[member].get<std::string>();
        result->erase(member);
      }
    }
  }
  if (!result) {
    // The Studio's own single stream starts held to its destinations' platforms.
    auto capping = refresh_studio_stream_cap(engine);
    (void)co_await std::move(capping);
    auto streaming = start_direct_stream(engine, **host, std::move(twitch_eb.tracks));
    auto started = co_await std::move(streaming);
    if (!started) {
      if (!already_live) {
        state.twitch_eb_config.set(std::nullopt);
        engine.studio_streaming().set(false);
      }
      co_return std::unexpected(std::move(started.error()));
    }
    result = std::move(*started);
  }
  engine.studio_streaming().set(true);

  std::optional<std::string> notes;
  if (!already_live) add_note(notes, co_await apply_stream_companions(*host, *settings, true));
  add_note(notes, std::move(twitch_eb.notice));
  // The groups carry every picture a session needs; without a session the
  // vertical stream follows the main one (what syncing the outputs does then).
  const bool grouped = group_notes.has_value();
  add_note(notes, std::move(group_notes));
  if (!grouped && !golive_session_active(state)) {
    auto syncing = sync_vertical_stream(engine);
    add_note(notes, co_await std::move(syncing));
    // The direct stream feeds the local ingest, which may have opened a session
    // meanwhile: the go-live loop reconciles it once this start lets go.
    if (golive_session_active(state)) {
      state.changed.raise();
    } else {
      auto lighter = start_lighter_stream(engine, golive_config_clone(state));
      add_note(notes, co_await std::move(lighter));
    }
  }
  auto [also, detail] = shorten_status_text(std::move(notes), kStreamNotesShort);
  if (result->is_object() && also) {
    (*result)["also"] = std::move(*also);
    if (detail) (*result)["also_detail"] = std::move(*detail);
  }
  co_return std::move(*result);
}

// The groups close before the stream; the destinations they fed stop with
// their hubs, as the go-live loop sees them end.
async::Task<EngineResult<json::Value>> stop_studio_outputs(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  const auto settings = co_await (*host)->settings();
  if (!settings) co_return std::unexpected(describe_studio_error(settings.error()));
  GoLiveState& state = engine.golive();
  engine.studio_streaming().set(false);
  state.twitch_eb_config.set(std::nullopt);
  state.studio_outputs_on.store(false);
  auto stopping = stop_all_encode_groups(engine);
  co_await std::move(stopping);
  state.changed.raise();
  auto stopped = co_await (*host)->stop_stream();
  if (!stopped) co_return std::unexpected(describe_studio_error(std::move(stopped.error())));
  auto note = co_await apply_stream_companions(*host, *settings, false);
  if (!note) co_return json::Value();
  co_return json::Value{{"also", std::move(*note)}};
}

}  // namespace

async::Task<EngineResult<json::Value>> studio_set_streaming(const Engine& engine, bool on) {
  // A live quality switch and a start waiting on a platform hold the go-live
  // lock: told first, they give up.
  if (!on) {
    stop_quality_switches(engine.golive());
    touch_golive_watch(engine.golive());
  }
  studio::LockChain locks(engine.studio_locks());
  co_await locks.take(studio::StudioLock::Golive);
  co_await locks.take(studio::StudioLock::Outputs);
  co_await locks.take(studio::StudioLock::StreamSwitch);
  if (on) {
    if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
    if (auto free = refuse_while_updating(engine); !free) co_return std::unexpected(std::move(free.error()));
  }
  co_return co_await switch_studio_outputs(engine, locks, on);
}

async::Task<EngineResult<json::Value>> switch_studio_outputs(const Engine& engine, studio::LockChain& held, bool on) {
  if (!held.holds(studio::StudioLock::Outputs) || !held.holds(studio::StudioLock::StreamSwitch)) {
    co_return std::unexpected(EngineError::internal("the stream was switched without its two locks"));
  }
  if (on) {
    // Also for the callers that come here without studio_set_streaming (the show's rig).
    if (auto free = refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
    renew_golive_watch(engine.golive());
    auto started = co_await start_studio_outputs(engine, held);
    if (started) note_stream_started(engine);
    co_return started;
  }
  touch_golive_watch(engine.golive());
  auto stopped = co_await stop_studio_outputs(engine);
  if (stopped) {
    note_stream_stopped(engine);
  } else {
    // The stream goes on: its session may start destinations again.
    renew_golive_watch(engine.golive());
  }
  co_return stopped;
}

async::Task<std::optional<std::string>> apply_stream_companions(std::shared_ptr<studio::StudioHost> host,
                                                                const studio::StudioSettings& settings,
                                                                bool starting) {
  std::optional<std::string> notes;
  auto follow = [&](studio::HostResult<json::Value> answer, std::string_view sentence) {
    if (!answer) add_note(notes, std::string(sentence) + answer.error());
  };
  if (starting) {
    if (settings.record_when_streaming) follow(co_await host->set_recording(true), "The recording didn't start: ");
    if (settings.replay_when_streaming) {
      follow(co_await host->set_replay_buffer(true), "The replay buffer didn't start: ");
    }
  } else {
    if (settings.record_when_streaming && !settings.keep_recording) {
      follow(co_await host->set_recording(false), "The recording didn't stop: ");
    }
    if (settings.replay_when_streaming && !settings.keep_replay) {
      follow(co_await host->set_replay_buffer(false), "The replay buffer didn't stop: ");
    }
  }
  co_return notes;
}

std::pair<std::optional<std::string>, std::optional<std::string>> shorten_status_text(std::optional<std::string> text,
                                                                                      std::string_view short_text) {
  if (!text) return {std::nullopt, std::nullopt};
  if (scalar_count(*text) <= 60) return {std::move(text), std::nullopt};
  return {std::string(short_text), std::move(text)};
}

}  // namespace corvalith::engine
