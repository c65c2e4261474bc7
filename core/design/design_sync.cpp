/*
 * Turns a design into its JSON value and sets "updated_at" to 0 before returning it.
 */
#include "core/design/design_sync.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

json::Value design_sync_value(const Design& design) {
  json::Value out = json::to_value(design);
  if (!out.is_object()) out = json::Value::object();
  out["updated_at"] = 0;
  return out;
}

}  // namespace corvalith::core
