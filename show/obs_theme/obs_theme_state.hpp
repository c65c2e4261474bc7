// The record of the theme put into OBS (settings document "obs_theme"):
// loading it, saving it, deleting it once OBS took everything out, and the
// view the page sees, with whether OBS still has each screen's scene.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::show {

// None: no theme is in OBS.
[[nodiscard]] async::Task<engine::EngineResult<std::optional<core::ObsTheme>>> obs_theme_state(
    const engine::Engine& engine);
[[nodiscard]] async::Task<engine::EngineResult<void>> save_obs_theme(const engine::Engine& engine,
                                                                     core::ObsTheme theme);
[[nodiscard]] async::Task<engine::EngineResult<void>> delete_obs_theme(const engine::Engine& engine);

// The record's view with OBS's scenes as they are now; every "found" is
// unknown when OBS can't be listed.
[[nodiscard]] async::Task<core::ObsThemeView> obs_theme_view_with(const obs::ObsClient* client,
                                                                  const core::ObsTheme& theme);

// The saved record's view, looked at against the OBS the link points to;
// never fails for OBS, only for the store.
[[nodiscard]] async::Task<engine::EngineResult<std::optional<core::ObsThemeView>>> current_obs_theme_view(
    const engine::Engine& engine);

}  // namespace corvalith::show
