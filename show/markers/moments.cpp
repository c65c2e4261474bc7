/*
 * Saves a marker for a moment and waits for that alone, then starts the clip and the Twitch marker
 * as separate tasks. The clip task needs the marker's id, so it can start only once the row is
 * stored; it saves the replay, prepares the vertical copy and then marks the row clipped. Each
 * spawned task holds its own engine reference or connector handle.
 */
#include "show/markers/moments.hpp"

#include <filesystem>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/tasks/vertical_clip.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::moments"};

}  // namespace

async::Task<void> record_moment(engine::EngineRef engine, core::MomentsConfig moments, std::string label,
                                core::MomentKind kind, std::optional<core::Platform> platform) {
  const bool clip = engine->studio().scenes().clip_on_big_moments;
  // The label is copied because the Twitch task below still needs it. The marker starts unclipped;
  // clip_moment sets that later, once a replay is really saved.
  auto saving = add_marker(*engine, label, kind, platform, false);
  auto marker = co_await std::move(saving);
  if (!marker) {
    base::log_warn(kLog, "couldn't save a marker error={}", engine::to_text(marker.error()));
    co_return;
  }
  if (clip) async::spawn(engine->executor(), "moment clip", clip_moment(engine, marker->id));
  if (!moments.twitch_markers) co_return;
  // The label as the moment gave it: Twitch cleans its own copy.
  if (auto twitch = engine->connectors().connector_for(core::Platform::Twitch)) {
    async::spawn(engine->executor(), "twitch marker", add_twitch_marker(std::move(twitch), std::move(label)));
  }
}

async::Task<void> clip_moment(engine::EngineRef engine, std::int64_t marker_id) {
  auto obtaining = rig_require_studio_running(*engine);
  auto rig = co_await std::move(obtaining);
  if (!rig) co_return;
  auto saving = rig_save_replay(*engine, *rig);
  auto path = co_await std::move(saving);
  if (!path) co_return;
  std::optional<std::filesystem::path> file;
  // A saved replay may come without a path. The preparation is then still called, with no file.
  if (*path) file = std::filesystem::path(**path);
  engine::vertical_clip_prepare(*engine, std::move(file));
  // Reached only after the replay save succeeded, so a marker whose clip failed keeps its
  // unclipped state.
  auto marking = engine::mark_marker_clipped_job(*engine, marker_id);
  if (auto marked = co_await std::move(marking); !marked) {
    base::log_warn(kLog, "couldn't mark a marker clipped error={}", engine::to_text(marked.error()));
  }
}

async::Task<void> add_twitch_marker(connector::ConnectorHandle twitch, std::string label) {
  auto adding = twitch->add_marker(std::move(label));
  if (auto added = co_await std::move(adding); !added) {
    base::log_debug(kLog, "no Twitch marker error={}", core::connector_error_text(added.error()));
  }
}

}  // namespace corvalith::show
