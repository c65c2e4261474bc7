// The obs-websocket requests on a source's filters: list, read, add, remove,
// switch on and off, reconfigure and reorder them. They always work on the
// source's own filters, never on one scene item's; kinds and settings pass to
// and from the Studio unchanged, and the Studio refuses what it won't take.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_filter_request(std::string_view type);

// Only for the types `is_filter_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_filter_request(engine::EngineRef engine,
                                                                                  std::string type,
                                                                                  json::Value data);

}  // namespace corvalith::server
