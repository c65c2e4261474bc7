// Pointing an external OBS, and the vertical stream of its Aitum Vertical
// plug-in, at the local ingest, and putting back what they streamed to before.
// The setting a set-up replaces is kept in the secret store first (it holds a
// stream key); OBS is never changed while it streams, and one change runs at a
// time (the go-live state's OBS set-up gate, which the upload check only tries).
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/obs_link_view.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kAitumVerticalSite = "https://aitum.tv";

// OBS's own service is kept only while OBS doesn't point here yet, so running
// it again never replaces the user's setting with the program's.
[[nodiscard]] async::Task<EngineResult<golive::ObsSetupStatus>> point_obs_at_ingest(EngineRef engine);
// The kept service back in OBS exactly as it was read, then forgotten.
[[nodiscard]] async::Task<EngineResult<golive::ObsSetupStatus>> restore_obs_service(EngineRef engine);

// None in the answer: Aitum Vertical stopped answering after the change.
[[nodiscard]] async::Task<EngineResult<std::optional<golive::VerticalSetupStatus>>> point_aitum_vertical_at_ingest(
    EngineRef engine);
[[nodiscard]] async::Task<EngineResult<std::optional<golive::VerticalSetupStatus>>> restore_aitum_vertical(
    EngineRef engine);

}  // namespace corvalith::engine
