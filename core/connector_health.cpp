/*
 * Ties the ConnectorHealth members to their JSON keys; `detail` is the one field marked with a
 * default, unlike `platform` and `state`.
 */
#include "core/connector_health.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(ConnectorHealth, "ConnectorHealth",
                           json::field("platform", &ConnectorHealth::platform),
                           json::field("state", &ConnectorHealth::state),
                           json::field("detail", &ConnectorHealth::detail, json::kDefault));

}  // namespace corvalith::core
