/*
 * Ties each API key scope to its JSON text, in enum order.
 */
#include "core/access/api_key_scope.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(ApiKeyScope, "read_only", "chat", "alerts", "studio_control", "go_live", "settings")

}  // namespace corvalith::core
