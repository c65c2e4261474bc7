// The bridge from the scene document to the Studio's own media engine: after every
// edit the document is carried into the engine (its scenes and sources, the scene on
// air, the vertical canvas and the outputs that show it, and the fade to black), as
// a change of scenes over the engine's sources where the engine can take it so, as
// a rebuild of its whole graph otherwise. Nothing that goes wrong in the engine
// reaches the edit: it shows in the log, each left-out thing once.
#pragma once

#include <string_view>

#include "base/json/value.hpp"
#include "studio/document/engine_sync_state.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

// The black scene the program fades to: never a document name, as names can't hold
// control characters.
inline constexpr std::string_view kBlackScene = "\x01"
                                                "Corvalith: black";

// `rebuild` asks for the whole graph; otherwise the engine takes the edit as a change
// of scenes when it can.
void sync_engine(EngineSyncState& state, ziroraraz::MediaEngine& engine, const json::Value& document,
                 bool rebuild);

[[nodiscard]] bool is_faded_to_black(EngineSyncState& state);

}  // namespace corvalith::studio
