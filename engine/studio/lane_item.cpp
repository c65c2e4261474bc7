/*
 * Ties each member of a pinned moment to the JSON key of the same name, with the keys listed in
 * alphabetical order.
 */
#include "engine/studio/lane_item.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(LaneItem, "LaneItem", json::field("at", &LaneItem::at),
                           json::field("detail", &LaneItem::detail), json::field("event_id", &LaneItem::event_id),
                           json::field("id", &LaneItem::id), json::field("kind", &LaneItem::kind),
                           json::field("platform", &LaneItem::platform), json::field("title", &LaneItem::title));

}  // namespace corvalith::engine
