/*
 * Gathers one sample of the live show, runs it through the live-watch rules and acts on the alerts
 * that changed. run_issue_pass first checks how long ago the last pass was and resets the rules
 * after a long gap, then samples, evaluates, publishes and last switches BRB. The rules' memory,
 * the last tick and the set of black cameras live in the engine's live-watch records and are
 * changed inside update callbacks; publishing and Studio calls come after those return. The
 * readers of camera and mic figures leave out a source without a usable reading, so the rules
 * never get an invented value for it.
 */
#include "show/watch/issue_pass.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "base/json/members.hpp"
#include "base/log.hpp"
#include "core/show/mic_levels.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "show/brb/set_brb.hpp"
#include "show/rig/audio_level_sampler.hpp"
#include "show/rig/scene_item_tree.hpp"
#include "show/watch/golive_samples.hpp"
#include "show/watch/live_alerts.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

namespace {

using json::member;
using json::unsigned_whole;

constexpr base::LogTarget kLog{"corvalith_show::watch"};
// Only alert ids with this ending count as black cameras; the set keeps the whole id, so the raise
// and the clear must carry the same one.
constexpr std::string_view kBlackEnding = ":black";

core::MicStrip strip_of(const core::MicLevel& level) {
  return {.name = level.name,
          .peak = level.peak,
          .magnitude = level.magnitude,
          .input_peak = level.input_peak,
          .volume_db = level.volume_db,
          .muted = level.muted,
          .gated = level.gated,
          .speech = level.speech,
          .listed = level.configured};
}

bool is_hold_scene(const std::string& scene, const core::ShowConfig& show, const core::ScenesConfig& scenes) {
  return scene == show.starting_scene || scene == show.ending_scene || scene == scenes.brb_scene;
}

// The microphones' rows and peaks of this pass; nothing when none is listed or sampling fails.
async::Task<void> gather_mics(const engine::Engine& engine, const json::Value& audio, const core::ShowConfig& show,
                              core::LiveWatchSample& sample) {
  // `sample` and the other arguments are references held across the awaits below, so the caller
  // has to await this task while they are still alive.
  auto names = core::live_mic_names(audio, show.mic_sources);
  if (names.empty()) co_return;
  auto sampling = sample_audio_levels(engine, std::move(names));
  auto reading = co_await std::move(sampling);
  if (!reading) co_return;
  for (const auto& row : core::mic_level_rows(audio, *reading, show.mic_sources))
    sample.strips.push_back(strip_of(row));
  sample.mics = mic_peaks(*reading, show.mic_sources);
}

async::Task<core::LiveWatchSample> gather_signals(const engine::Engine& engine, const StudioOverview& overview,
                                                  const core::ShowConfig& show, std::int64_t now) {
  core::LiveWatchSample sample;
  sample.now_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0));
  // Without a scene on air the microphones, the scene and the picture keep the sample's defaults;
  // cameras and destinations are still read further down.
  if (const auto scene = overview_scene(overview)) {
    sample.quiet_scene = is_hold_scene(*scene, show, engine.studio().scenes());
    if (overview.audio) {
      auto gathering = gather_mics(engine, *overview.audio, show, sample);
      co_await std::move(gathering);
    }
    const json::Value no_items = json::Value::object();
    const auto& items = overview.items ? *overview.items : no_items;
    // The scene's name, its emptiness and the black picture go in together, and only when the
    // Studio's items gave an answer, so the rules don't see a scene name with an unknown
    // emptiness.
    if (const auto empty = obs::answer_of(studio_scene_is_audio_only(items, *scene))) {
      sample.scene = *scene;
      sample.scene_empty = *empty;
      const auto* black = member(*overview.scenes, "black");
      // A missing or non-boolean "black" counts as a picture that isn't black.
      sample.picture_black = black != nullptr && black->is_boolean() && black->get<bool>();
    }
  }
  if (!show.cam_sources.empty()) {
    auto probing = engine::run_studio_command(engine, studio::command::CheckPictures{show.cam_sources});
    // A failed probe leaves the camera list empty, which is different from reporting the cameras
    // as black.
    if (auto pictures = co_await std::move(probing)) sample.cameras = camera_readings(*pictures, show.cam_sources);
  }
  sample.destinations = golive_destination_health(engine);
  co_return sample;
}

async::Task<void> switch_brb_by_itself(const engine::Engine& engine, const std::vector<core::LiveAlert>& changes) {
  if (!engine.studio().scenes().brb_when_black) co_return;
  const auto on = engine.live_watch().black_cameras.update(
      [&](std::set<std::string>& black) { return black_cameras_change(black, changes); });
  // This tests whether there is a change, not its direction: a held false goes on and takes BRB
  // off.
  if (!on) co_return;
  base::log_info(kLog, "live watch: BRB by itself (a camera went black, or came back) on={}", *on);
  auto switching = set_brb(engine, kBlackCameraBrb, *on, {});
  if (auto switched = co_await std::move(switching); !switched) {
    base::log_warn(kLog, "live watch: couldn't switch BRB error={}", engine::to_text(switched.error()));
  }
}

}  // namespace

std::vector<core::CameraReading> camera_readings(const json::Value& pictures, const std::vector<std::string>& names) {
  std::vector<core::CameraReading> out;
  for (const auto& name : names) {
    const auto* picture = member(pictures, name);
    if (picture == nullptr) continue;
    const auto luma = unsigned_whole(member(*picture, "luma"));
    const auto spread = unsigned_whole(member(*picture, "spread"));
    const auto sig = unsigned_whole(member(*picture, "sig"));
    // One missing figure leaves the camera out of this pass, since a figure taken as 0 could make
    // a working camera look black.
    if (!luma || !spread || !sig) continue;
    // Both limits must hold and both are strict. Luma 5 with spread 40 is a dark picture with
    // detail and not black; luma 11 with spread 5 is black; luma 12 is not.
    out.push_back({.name = name, .black = *luma < kBlackLuma && *spread < kBlackSpread, .signature = *sig});
  }
  return out;
}

std::optional<bool> black_cameras_change(std::set<std::string>& black, const std::vector<core::LiveAlert>& changes) {
  // Only the step between empty and not empty matters. The first black camera answers true, a
  // second one none, the first coming back none, and the last one coming back false.
  const bool before = black.empty();
  for (const auto& change : changes) {
    if (!change.id.ends_with(kBlackEnding)) continue;
    if (change.cleared) {
      black.erase(change.id);
    } else {
      black.insert(change.id);
    }
  }
  // Judged after all changes are in, so one camera recovering while another goes black in the same
  // pass doesn't switch BRB off and on.
  if (before == black.empty()) return std::nullopt;
  return !black.empty();
}

std::vector<core::MicReading> mic_peaks(const json::Value& reading, const std::vector<std::string>& names) {
  std::vector<core::MicReading> out;
  for (const auto& name : names) {
    const auto* mic = member(reading, name);
    const auto* peaks = mic == nullptr ? nullptr : member(*mic, "peak");
    if (peaks == nullptr || !peaks->is_array()) continue;
    // lowest() is the most negative double; min() would be a tiny positive number and would beat
    // every negative peak. Channels at -20 and -6.5 give -6.5.
    double loudest = std::numeric_limits<double>::lowest();
    bool any = false;
    for (const auto& p : *peaks) {
      if (!p.is_number()) continue;
      const double v = p.get<double>();
      // Skipped before `any` is set, or a mic with nothing but NaN channels would be reported with
      // the starting value as its peak.
      if (std::isnan(v)) continue;
      any = true;
      loudest = std::max(loudest, v);
    }
    if (any) out.push_back({.name = name, .peak = static_cast<float>(loudest)});
  }
  return out;
}

async::Task<void> run_issue_pass(const engine::Engine& engine, const StudioOverview& overview) {
  const auto show = engine.studio().show();
  if (!show.watch.on) co_return;
  const std::int64_t now = engine.clock().steady_ms();
  // The first pass has no earlier tick and is never a pause. The tick is stored either way: with
  // the last at 5000, a pass at 15000 goes on as usual and one at 15001 resets.
  const bool pause = engine.live_watch().last_tick_ms.update([&](std::optional<std::int64_t>& last) {
    const bool due = last && now - *last > kLivePauseMs;
    last = now;
    return due;
  });
  // The reset has to come before the evaluation below, so that this pass's sample is judged
  // against fresh state.
  if (pause) {
    auto resetting = reset_live_watch(engine);
    (void)co_await std::move(resetting);
  }
  auto gathering = gather_signals(engine, overview, show, now);
  const auto sample = co_await std::move(gathering);
  const auto changes = engine.live_watch().issues.update(
      [&](core::LiveWatchState& state) { return core::evaluate_live_watch(state, show.watch, sample); });
  for (const auto& change : changes) {
    base::log_info(kLog, "live watch: {} id={} cleared={}", change.message, change.id, change.cleared);
  }
  // Alerts go out before BRB is switched, so the page doesn't wait for the Studio's answer.
  publish_live_alerts(engine, changes);
  auto switching = switch_brb_by_itself(engine, changes);
  co_await std::move(switching);
}

async::Task<std::vector<core::LiveAlert>> reset_live_watch(const engine::Engine& engine) {
  const auto cleared =
      engine.live_watch().issues.update([](core::LiveWatchState& s) { return core::reset_live_watch(s); });
  publish_live_alerts(engine, cleared);
  // The exchange empties the set and hands back what it held in one step; a set that held
  // something is the sign that the watch had asked for BRB.
  const auto held = engine.live_watch().black_cameras.exchange({});
  if (!held.empty() && engine.studio().scenes().brb_when_black) {
    auto switching = set_brb(engine, kBlackCameraBrb, false, {});
    if (auto switched = co_await std::move(switching); !switched) {
      base::log_warn(kLog, "live watch: couldn't take BRB off after the reset error={}",
                     engine::to_text(switched.error()));
    }
  }
  co_return cleared;
}

}  // namespace corvalith::show
