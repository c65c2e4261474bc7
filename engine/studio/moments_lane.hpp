// The moments lane: the big moments pinned for the dashboard while streaming,
// kept in memory only. Every change publishes the whole lane as the live
// frame "lane", after the lane's lock is released.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/error.hpp"
#include "engine/studio/lane_item.hpp"

namespace corvalith::engine {

class Engine;

// Front of the lane first.
[[nodiscard]] std::vector<LaneItem> lane_items_snapshot(const Engine& engine);

// The frame "lane": the items, the one just added (or null) and the lane's
// chime from the moments settings. Nothing goes to the overlays.
void publish_moments_lane(const Engine& engine, const std::optional<LaneItem>& added);

// Puts the moment at the back of the lane and publishes it as the one added.
void pin_lane_moment(const Engine& engine, LaneItem item);

// Every item with this id goes (byte for byte); 404 "lane_item_not_found"
// when none had it, and then nothing is published.
[[nodiscard]] EngineResult<std::vector<LaneItem>> unpin_lane_moment(const Engine& engine, std::string_view id);

// Always an empty list.
std::vector<LaneItem> clear_moments_lane(const Engine& engine);

}  // namespace corvalith::engine
