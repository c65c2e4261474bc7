/*
 * Ties the members of RemoteControlStatus to their JSON keys and turns a status into a JSON value
 * through that form.
 */
#include "engine/obsws/remote_control_status.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

// The order of this list doesn't show in the output, where keys are sorted: "clients" is fifth
// here but written first. An unset error becomes null.
CORVALITH_JSON_RECORD_FORM(RemoteControlStatus, "RemoteControlStatus",
                           json::field("enabled", &RemoteControlStatus::enabled),
                           json::field("port", &RemoteControlStatus::port), json::field("lan", &RemoteControlStatus::lan),
                           json::field("has_password", &RemoteControlStatus::has_password),
                           json::field("clients", &RemoteControlStatus::clients),
                           json::field("listening", &RemoteControlStatus::listening),
                           json::field("error", &RemoteControlStatus::error))

json::Value remote_control_status_to_json(const RemoteControlStatus& status) { return json::to_value(status); }

}  // namespace corvalith::engine
