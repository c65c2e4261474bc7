/*
 * Runs the row groups one after another on a shared PreflightRun and sums them up in a view. The
 * producer is resolved first, because the scene, mic, camera and picture groups run only when
 * there is one; the remaining groups run either way. Rows are appended to one list, and readiness
 * is worked out from it at the end.
 */
#include "show/preflight/preflight_checklist.hpp"

#include <algorithm>
#include <utility>

#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/preflight/camera_rows.hpp"
#include "show/preflight/destination_rows.hpp"
#include "show/preflight/discord_destination_rows.hpp"
#include "show/preflight/mic_rows.hpp"
#include "show/preflight/platform_rows.hpp"
#include "show/preflight/replay_disk_rows.hpp"
#include "show/preflight/scene_rows.hpp"
#include "show/preflight/scene_sound_picture_rows.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistRow;
using core::ChecklistStatus;

bool preflight_ready(const std::vector<ChecklistRow>& checks) {
  return std::none_of(checks.begin(), checks.end(),
                      [](const ChecklistRow& r) { return r.status == ChecklistStatus::Fail; });
}

std::string rig_in_sentence(const Rig& rig) { return rig.obs() == nullptr ? "the Studio" : "OBS"; }

namespace {

// The id stays "obs" for either producer and for none; only the label and the text tell them
// apart.
ChecklistRow producer_row(const std::optional<Rig>& rig) {
  if (!rig) {
    return {"obs", "Studio", ChecklistStatus::Fail, "Studio isn't started.",
            ChecklistFix{"Open the Studio", "#/studio/golive"}};
  }
  if (rig->obs() != nullptr) return {"obs", "OBS", ChecklistStatus::Ok, "Connected.", std::nullopt};
  return {"obs", "Studio", ChecklistStatus::Ok, "Running.", std::nullopt};
}

}  // namespace

async::Task<core::PreflightView> build_preflight_checklist(const engine::Engine& engine) {
  // The engine is held by reference across all the awaits below, so it must outlive this task. The
  // show is a copy: changing it meanwhile doesn't affect this run.
  PreflightRun run{.engine = engine, .config = engine.studio().show(), .rig = std::nullopt, .program_scene = {},
                   .checks = {}};
  auto resolving = rig_require_studio_running(engine);
  auto rig = co_await std::move(resolving);
  // The reason is not shown: whatever it is, the page's fix is the same.
  if (rig) run.rig = std::move(*rig);
  run.checks.push_back(producer_row(run.rig));
  if (run.rig) {
    auto scenes = add_scene_rows(run);
    co_await std::move(scenes);
    auto mics = add_mic_rows(run);
    co_await std::move(mics);
    auto cameras = add_camera_rows(run);
    co_await std::move(cameras);
    auto pictures = add_picture_rows(run);
    co_await std::move(pictures);
    auto other_mics = add_other_mic_rows(run);
    co_await std::move(other_mics);
  }
  // Called without a producer too, so these groups have to cope with an empty rig.
  auto replay = add_replay_row(run);
  co_await std::move(replay);
  auto disk = add_disk_row(run);
  co_await std::move(disk);
  add_platform_rows(run);
  auto stream_info = add_stream_info_rows(run);
  co_await std::move(stream_info);
  add_discord_row(run);
  auto destinations = add_destination_rows(run);
  co_await std::move(destinations);
  core::PreflightView view;
  // Must come before the move below: an emptied list has no failing row and would count as ready.
  view.ready = preflight_ready(run.checks);
  view.checks = std::move(run.checks);
  co_return view;
}

}  // namespace corvalith::show
