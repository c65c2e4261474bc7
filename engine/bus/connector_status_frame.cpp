/*
 * Wraps the account statuses, keyed by connector name, in an object under "connectors" and builds
 * the "status" frame from it.
 */
#include "engine/bus/connector_status_frame.hpp"

#include "base/json/json.hpp"

namespace corvalith::engine {

FrameText connector_status_frame(const std::map<std::string, AccountStatus>& statuses) {
  json::Value data = json::Value::object();
  data["connectors"] = json::to_value(statuses);
  return build_event_frame(std::nullopt, "status", data);
}

}  // namespace corvalith::engine
