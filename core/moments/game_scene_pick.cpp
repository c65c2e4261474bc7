/*
 * Compares the program in front with the one from the previous call and looks for a scene only on
 * a change, so the caller must keep `last_front` between calls.
 */
#include "core/moments/game_scene_pick.hpp"

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::optional<std::string> pick_game_scene(std::optional<std::string>& last_front,
                                           const std::optional<std::string>& front, std::span<const GameScene> pairs) {
  if (!front) {
    // Once cleared, the same program counts as new when it returns.
    last_front.reset();
    return std::nullopt;
  }
  const bool is_new = last_front != front;
  // Stored before the search, so a program without a pair is not searched for again while it stays
  // in front.
  last_front = front;
  if (!is_new) return std::nullopt;
  const std::string_view app = base::trim(*front);
  for (const GameScene& pair : pairs) {
    if (base::eq_ignore_ascii_case(base::trim(pair.app), app)) return pair.scene;
  }
  return std::nullopt;
}

}  // namespace corvalith::core
