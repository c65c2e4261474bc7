#include "studio/lifecycle/held_shortcuts.hpp"

#include <string_view>

namespace corvalith::studio {

namespace {

bool is_push_key(std::string_view id) { return id.starts_with("push_to_talk:") || id.starts_with("push_to_mute:"); }

}  // namespace

std::vector<std::string> take_held_shortcuts(StudioShortcutState* state) {
  std::vector<std::string> push_keys;
  if (state == nullptr) return push_keys;
  std::lock_guard guard(state->lock);
  ++state->stamp_counter;
  auto held = std::exchange(state->held, {});
  for (auto& [id, keys] : held) {
    for (const auto& key : keys) state->force_released.emplace(id, key);
    if (is_push_key(id)) push_keys.push_back(id);
  }
  state->published->store(state->stamp_counter, std::memory_order_release);
  return push_keys;
}

}  // namespace corvalith::studio
