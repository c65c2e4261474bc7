/*
 * Keeps the record of the theme in the settings table and turns it into the view shown to the
 * user. Loading, saving and deleting go through the engine's jobs under the one key of
 * ObsThemeSetting, so there is at most one record at a time. The view is that record joined with
 * the scene names OBS reports; a missing client or a failed listing gives a view without names
 * instead of an error.
 */
#include "show/obs_theme/obs_theme_state.hpp"

#include <utility>

#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "obs/control/obs_requests.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::show {

async::Task<engine::EngineResult<std::optional<core::ObsTheme>>> obs_theme_state(const engine::Engine& engine) {
  auto loading = engine::load_setting_job<engine::ObsThemeSetting>(engine);
  co_return co_await std::move(loading);
}

async::Task<engine::EngineResult<void>> save_obs_theme(const engine::Engine& engine, core::ObsTheme theme) {
  auto saving = engine::save_setting_job<engine::ObsThemeSetting>(engine, std::move(theme));
  co_return co_await std::move(saving);
}

async::Task<engine::EngineResult<void>> delete_obs_theme(const engine::Engine& engine) {
  auto deleting = engine::run_blocking(
      engine, [](store::Database& db) { return store::delete_setting(db, engine::ObsThemeSetting::key); });
  co_return co_await std::move(deleting);
}

// The client may be null and isn't owned; it has to outlive the task, as does the theme, because
// both are used after the coroutine first waits.
async::Task<core::ObsThemeView> obs_theme_view_with(const obs::ObsClient* client, const core::ObsTheme& theme) {
  if (client == nullptr) co_return core::build_obs_theme_view(theme, std::nullopt);
  auto listing = obs::obs_program_scene(*client);
  auto scenes = co_await std::move(listing);
  if (!scenes) co_return core::build_obs_theme_view(theme, std::nullopt);
  // The span points into the listing, which lives in this coroutine until the view is built.
  co_return core::build_obs_theme_view(theme, std::span<const std::string>(scenes->names));
}

async::Task<engine::EngineResult<std::optional<core::ObsThemeView>>> current_obs_theme_view(
    const engine::Engine& engine) {
  auto loading = obs_theme_state(engine);
  auto theme = co_await std::move(loading);
  if (!theme) co_return std::unexpected(std::move(theme.error()));
  // No record is a success holding nothing, and OBS isn't contacted for it.
  if (!*theme) co_return std::optional<core::ObsThemeView>();
  auto opening = engine::open_obs_client(engine);
  auto client = co_await std::move(opening);
  // A client that couldn't be opened becomes a null pointer here, which is how an OBS failure
  // turns into unknown instead of an error.
  auto viewing = obs_theme_view_with(client ? &*client : nullptr, **theme);
  co_return std::optional<core::ObsThemeView>(co_await std::move(viewing));
}

}  // namespace corvalith::show
