/*
 * Walks a scene and its nested scenes to tell whether visible items are kept from the asking side.
 * The search for such items counts a nested scene only if nothing in it shows on the target, which
 * it asks of scene_shows_on. Both walks look scenes up by name and keep no state, so the depth
 * limit alone ends a loop.
 */
#include "ziroraraz/engine/frame/scene_target_check.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint32_t kDeepest = 8;

bool shows_in(const SceneItem& item, std::uint8_t target) {
  return item.audience == kAudienceBoth || target == kAudienceBoth || item.audience == target;
}

}  // namespace

bool scene_shows_on(const SceneItems& scenes, const std::string& scene, std::uint32_t depth, std::uint8_t target) {
  const auto it = scenes.find(scene);
  if (it == scenes.end()) return false;
  return std::ranges::any_of(it->second, [&](const SceneItem& item) {
    if (!item.visible || !shows_in(item, target)) return false;
    if (!item.scene) return true;
    return depth < kDeepest && scene_shows_on(scenes, *item.scene, depth + 1, target);
  });
}

bool scene_has_items_elsewhere(const SceneItems& scenes, const std::string& scene, std::uint32_t depth,
                               std::uint8_t target) {
  const auto it = scenes.find(scene);
  // An unknown or empty scene has nothing to show elsewhere.
  if (it == scenes.end() || it->second.empty()) return false;
  const auto& items = it->second;
  // At depth 8 nested scenes are no longer opened: each visible item, nested scenes included, is
  // judged by its own audience.
  if (depth >= kDeepest) {
    if (target == kAudienceBoth) return false;
    return std::ranges::any_of(items, [&](const SceneItem& item) {
      return item.visible && (target == kAudienceStream ? item.audience >= kAudienceRecording
                                                        : item.audience == kAudienceStream);
    });
  }
  for (const auto& item : items) {
    if (!item.visible) continue;
    if (item.audience != kAudienceBoth && target != kAudienceBoth) {
      // Meant for one side only, and not the one asking.
      if (item.audience != target) return true;
    } else if (item.scene && scene_has_items_elsewhere(scenes, *item.scene, depth + 1, target) &&
               !scene_shows_on(scenes, *item.scene, depth + 1, target)) {
      // Example: asked for the recording, a nested scene with only stream items counts.
      return true;
    }
  }
  return false;
}

}  // namespace corvalith::ziroraraz
