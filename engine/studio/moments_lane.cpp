/*
 * Changes the lane of pinned moments and tells the dashboards about it. Each change runs as a
 * callback inside update_lane, and publishing follows as a separate step that takes its own
 * snapshot.
 */
#include "engine/studio/moments_lane.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

std::vector<LaneItem> lane_items_snapshot(const Engine& engine) {
  return engine.studio().update_lane(
      [](std::deque<LaneItem>& lane) { return std::vector<LaneItem>(lane.begin(), lane.end()); });
}

// The items are read afresh here, so with changes close together the list can already hold more
// than the moment given as added.
void publish_moments_lane(const Engine& engine, const std::optional<LaneItem>& added) {
  const core::MomentsConfig moments = engine.studio().moments();
  json::Value data = json::Value::object();
  data["items"] = json::to_value(lane_items_snapshot(engine));
  data["added"] = added ? json::to_value(*added) : json::Value();
  data["sound"] = moments.sound;
  data["volume"] = moments.volume;
  engine.bus().publish_live(build_event_frame(std::nullopt, "lane", data));
}

void pin_lane_moment(const Engine& engine, LaneItem item) {
  // The item is copied into the lane because the frame still needs it as the one added.
  engine.studio().update_lane([&](std::deque<LaneItem>& lane) { lane.push_back(item); });
  publish_moments_lane(engine, item);
}

EngineResult<std::vector<LaneItem>> unpin_lane_moment(const Engine& engine, std::string_view id) {
  // erase_if gives the number of items removed, so finding and removing happen in one step under
  // the lock.
  const std::size_t removed = engine.studio().update_lane(
      [&](std::deque<LaneItem>& lane) { return std::erase_if(lane, [&](const LaneItem& i) { return i.id == id; }); });
  if (removed == 0) {
    return std::unexpected(
        EngineError{EngineError::NotFoundRecord{"lane_item_not_found", "That moment isn't pinned any more.",
                                                "It was dismissed already, maybe from another dashboard."}});
  }
  publish_moments_lane(engine, std::nullopt);
  return lane_items_snapshot(engine);
}

// The empty list is returned without reading the lane again.
std::vector<LaneItem> clear_moments_lane(const Engine& engine) {
  engine.studio().update_lane([](std::deque<LaneItem>& lane) { lane.clear(); });
  publish_moments_lane(engine, std::nullopt);
  return {};
}

}  // namespace corvalith::engine
