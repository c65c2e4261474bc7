#include "engine/studio/brb_return_scene.hpp"

namespace corvalith::engine {

std::expected<std::string, ActionError> brb_return_scene(const std::optional<std::string>& remembered,
                                                         const core::ShowConfig& show) {
  // An empty name is no scene: switching to it would only fail later.
  if (remembered && !remembered->empty()) return *remembered;
  if (show.live_scene && !show.live_scene->empty()) return *show.live_scene;
  return std::unexpected(no_return_scene_error());
}

}  // namespace corvalith::engine
