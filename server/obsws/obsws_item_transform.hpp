// A scene item's placement both ways: the Studio's `ItemBox` (snake-case
// fields, one bounds word) and the scene item transform object that
// obs-websocket clients read and send (camel-case members, OBS_BOUNDS names).
// Applying a client's object reads types only; the limits are the Studio's own
// check (`check_item_transform`), run on the whole record afterwards.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "engine/obsws/obsws_request_error.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::server {

// The client's 18 members; a size the Studio doesn't know reads 1920 by 1080.
[[nodiscard]] json::Value obs_transform_from_item(const studio::ItemBox& box);

// Changes the fields the object names, in a fixed order; the first member of
// the wrong type fails (401), an unknown `boundsType` 402. Null or absent
// members are left alone.
[[nodiscard]] engine::ObswsResult<void> apply_obs_transform(studio::ItemBox& box, const json::Value& transform);

// One of the seven bounds words or OBS_BOUNDS names (exact) as its word.
[[nodiscard]] engine::ObswsResult<std::string> bounds_word_from_name(std::string_view name);

}  // namespace corvalith::server
