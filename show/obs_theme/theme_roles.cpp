/*
 * Moves the four show-phase scenes between the engine's settings and one RoleScenes value.
 * Starting, live and ending belong to the show settings and BRB to the scene settings, so reading
 * joins the two and writing splits them into two patches again. The patches are saved one after
 * the other, and the first error ends the run.
 */
#include "show/obs_theme/theme_roles.hpp"

#include "engine/studio/studio_tools.hpp"

namespace corvalith::show {

namespace {

// An unset role becomes an explicit null, so its key is still in the patch instead of being left
// out.
json::Value name_or_null(const std::optional<std::string>& name) { return name ? json::Value(*name) : json::Value(); }

}  // namespace

core::RoleScenes show_scene_roles(const engine::Engine& engine) {
  const auto show = engine.studio().show();
  return {show.starting_scene, show.live_scene, engine.studio().scenes().brb_scene, show.ending_scene};
}

std::pair<ShowPatch, engine::ScenesPatch> role_scene_patches(const core::RoleScenes& roles) {
  ShowPatch show{{"starting_scene", name_or_null(roles.starting)},
                 {"live_scene", name_or_null(roles.live)},
                 {"ending_scene", name_or_null(roles.ending)}};
  engine::ScenesPatch scenes{{"brb_scene", name_or_null(roles.brb)}};
  return {std::move(show), std::move(scenes)};
}

async::Task<engine::EngineResult<void>> set_show_scene_roles(engine::Engine& engine, const core::RoleScenes& roles) {
  auto [show, scenes] = role_scene_patches(roles);
  auto patching = patch_show_settings(engine, std::move(show));
  auto patched = co_await std::move(patching);
  if (!patched) co_return std::unexpected(std::move(patched.error()));
  auto scening = engine::patch_studio_scenes(engine, std::move(scenes));
  auto scened = co_await std::move(scening);
  // The show settings patched above are not rolled back when this second patch fails.
  if (!scened) co_return std::unexpected(std::move(scened.error()));
  co_return engine::EngineResult<void>{};
}

}  // namespace corvalith::show
