// The instant replay sources pointed at the newest replay file, and the scene to put
// on air to show it: the first scene, in the scene list's order, that shows the
// first replay source (in document order) that switches.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

// (replay source, scene), or none when no switching replay source is shown.
[[nodiscard]] StageResult<std::optional<std::pair<std::string, std::string>>> set_replay_file(
    Stage& stage, const std::filesystem::path& file);

}  // namespace corvalith::studio
