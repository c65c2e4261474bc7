// The "golive" frame on the live socket: the local ingest, both pictures'
// figures and every configured destination with how it is doing now.
#pragma once

#include "base/json/value_fwd.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_view.hpp"

namespace corvalith::engine {

[[nodiscard]] GoLiveView golive_status_view(Engine& engine);
[[nodiscard]] json::Value golive_status_json(Engine& engine);
void publish_golive_status(Engine& engine);

}  // namespace corvalith::engine
