// The obs-websocket requests on the Studio's one current transition (its kind
// and length, the kind's settings), Studio Mode's T-bar and the take. The
// protocol's transition name and uuid are made from the kind: the Studio has
// no named transition objects to offer here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_transition_request(std::string_view type);

// Only for the types `is_transition_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_transition_request(engine::EngineRef engine,
                                                                                      std::string type,
                                                                                      json::Value data);

struct CurrentTransition {
  std::string kind;
  std::uint32_t duration_ms = 0;
  bool operator==(const CurrentTransition&) const = default;
};
// From the state document's "transition"; a fade of 300 ms where it says nothing usable.
[[nodiscard]] CurrentTransition current_transition(const json::Value& state);

}  // namespace corvalith::server
