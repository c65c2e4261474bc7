// What cloud sync uploads for a design the user made: its whole JSON form
// with the edit time blanked, so only a real change changes the payload.
#pragma once

#include "base/json/value_fwd.hpp"
#include "core/design/design.hpp"

namespace corvalith::core {

[[nodiscard]] json::Value design_sync_value(const Design& design);

}  // namespace corvalith::core
