/*
 * Ends the held shortcuts in two steps joined by a list of ids: the first works on the shortcut
 * state under its lock, the second on the stage without that lock.
 */
#include "studio/lifecycle/held_shortcuts.hpp"

#include <string_view>

#include "studio/edits/edit_frame.hpp"
#include "studio/own_engine/push_keys.hpp"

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
  // Stored while the lock is held, so two calls at once can't publish their stamps out of order.
  state->published->store(state->stamp_counter, std::memory_order_release);
  return push_keys;
}

void release_held_push_keys(Stage& stage, const std::vector<std::string>& held) {
  constexpr std::size_t kPrefix = 13;  // "push_to_talk:" and "push_to_mute:"
  for (const auto& id : held) {
    // A bare prefix is 13 characters long and gets through, with an empty name.
    if (id.size() <= 12 || !is_push_key(id)) continue;
    const bool talk = id.starts_with("push_to_talk:");
    const std::string_view name = std::string_view(id).substr(kPrefix);
    const auto released = push_key(stage, name, talk, false);
    // Only a plain false goes on to the edit, which mutes after push-to-talk and unmutes after
    // push-to-mute.
    if (!released || *released) continue;
    (void)edit_named_source(stage, name, [&](json::Value& source) {
      if (source.is_object()) source["muted"] = talk;
    });
  }
}

}  // namespace corvalith::studio
