// Which game scene goes on when the program in front of the desktop changes:
// only a program that has just come to the front is matched, so a game that
// stays in front never switches the scene again.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/moments/scenes_config.hpp"

namespace corvalith::core {

// `last_front` is the front program seen at the previous look and becomes
// `front` (emptied when nothing is in front). A new front program picks the
// scene of the first pair naming it, trimmed and ignoring ASCII case.
[[nodiscard]] std::optional<std::string> pick_game_scene(std::optional<std::string>& last_front,
                                                         const std::optional<std::string>& front,
                                                         std::span<const GameScene> pairs);

}  // namespace corvalith::core
