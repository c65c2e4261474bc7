// The scene a BRB break goes back to when it ends: the one that was on when
// the break began, else the live scene of the show settings; with neither,
// the action fails with "no_return_scene".
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/show/show_config.hpp"
#include "engine/action_error.hpp"

namespace corvalith::engine {

[[nodiscard]] std::expected<std::string, ActionError> brb_return_scene(const std::optional<std::string>& remembered,
                                                                       const core::ShowConfig& show);

}  // namespace corvalith::engine
