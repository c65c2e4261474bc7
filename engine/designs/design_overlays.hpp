// Putting one scene of a design on an overlay: a new overlay under a name no
// other overlay has, or an existing one laid out again from the scene, with
// its link back to the design; and every overlay with the address its page
// is reached at, as OBS's browser sources load it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "core/design/overlay.hpp"
#include "core/design/scene.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

struct OverlayView {
  core::Overlay overlay;
  std::string url;
};

// The scene's size and layers (without brand marks unless the design is
// branded) and a following link to the design. The caller holds the engine's
// state lock. An unknown overlay id is the store's not-found.
[[nodiscard]] async::Task<EngineResult<OverlayView>> apply_design_to_overlay(Engine& engine,
                                                                            std::optional<std::string> overlay_id,
                                                                            std::string name,
                                                                            const core::Design& design,
                                                                            const core::Scene& scene);

[[nodiscard]] async::Task<EngineResult<std::vector<OverlayView>>> overlays_with_addresses(const Engine& engine);

// The overlay as stored now, renamed: saved, its pages told.
[[nodiscard]] async::Task<EngineResult<OverlayView>> rename_overlay(Engine& engine, std::string id, std::string name);

}  // namespace corvalith::engine
