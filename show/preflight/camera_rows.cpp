/*
 * Adds one checklist row for each configured camera, saying whether it can be seen in the scene
 * the show will use. One scene is chosen for all cameras, then each is looked up there in config
 * order. Without an OBS connection the studio is first asked for picture figures, so a camera that
 * is shown but black can be failed.
 */
#include "show/preflight/camera_rows.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {

using core::ChecklistFix;
using core::ChecklistStatus;

namespace {

using json::member;
using json::unsigned_whole;

// Dark and flat: a covered lens, or a camera another app holds.
bool looks_black(const std::optional<json::Value>& pictures, const std::string& name) {
  if (!pictures) return false;
  const auto* p = member(*pictures, name);
  if (p == nullptr) return false;
  const auto luma = unsigned_whole(member(*p, "luma"));
  const auto spread = unsigned_whole(member(*p, "spread"));
  // Both figures must be present and low: luma 11 with spread 5 counts as black, while luma 12 or
  // spread 6 does not. A dark picture with some detail therefore passes.
  return luma && spread && *luma < 12 && *spread < 6;
}

// The configured live scene wins, then the scene on program now, then the starting scene. With
// none of them no camera rows are added.
std::optional<std::string> camera_scene(const PreflightRun& run) {
  if (run.config.live_scene) return run.config.live_scene;
  if (run.program_scene) return run.program_scene;
  return run.config.starting_scene;
}

}  // namespace

async::Task<void> add_camera_rows(PreflightRun& run) {
  if (!run.rig || run.config.cam_sources.empty()) co_return;
  std::optional<json::Value> pictures;
  if (run.rig->obs() == nullptr) {
    auto probing = engine::run_studio_command(run.engine, studio::command::CheckPictures{run.config.cam_sources});
    auto probed = co_await std::move(probing);
    // A failed probe is not reported; pictures stays empty and the black test simply never
    // matches.
    if (probed) pictures = std::move(*probed);
  }
  const auto scene = camera_scene(run);
  if (!scene) co_return;
  const std::string quoted = "\"" + *scene + "\"";
  for (const auto& name : run.config.cam_sources) {
    auto asking = rig_source_visible(run.engine, *run.rig, *scene, name);
    auto visible = co_await std::move(asking);
    const std::string id = "cam:" + name;
    // The answer has three layers, tested from the outside in: an error, no value when the camera
    // isn't in the scene, then shown or hidden. Each dereference relies on the branch before it.
    if (!visible) {
      run.checks.push_back({id, name, ChecklistStatus::Warn, engine::to_text(visible.error()), std::nullopt});
    } else if (!*visible) {
      run.checks.push_back({id, name, ChecklistStatus::Warn, "Not in " + quoted + ".",
                            ChecklistFix{"Pick the camera again", "#/studio/show"}});
    } else if (!**visible) {
      run.checks.push_back({id, name, ChecklistStatus::Warn, "Hidden in " + quoted + ".",
                            ChecklistFix{"Show it", "action:show:" + *scene + "/" + name}});
    } else if (looks_black(pictures, name)) {
      run.checks.push_back({id, name, ChecklistStatus::Fail,
                            "Shown in " + quoted + " but black: lens covered, or used by another app?",
                            ChecklistFix{"Check the camera", "#/studio/engine"}});
    } else {
      run.checks.push_back({id, name, ChecklistStatus::Ok, "Shown in " + quoted + ".", std::nullopt});
    }
  }
}

}  // namespace corvalith::show
