// The temporary states written onto the engine's copy of the document: a filter
// switched on or off, an item shown or hidden, for the engine's pictures only. The
// saved document never holds them.
#pragma once

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// Every filter named by a filter state in every source of that name (in "sources"
// only) gets that "enabled"; every item with the overridden id in the named scene
// and in the groups it holds, directly or through other groups, gets that
// "visible". Each group is visited once. A copy that isn't an object with a
// "sources" array is left as it is.
void apply_live_overrides(const TemporaryOverrides& overrides, json::Value& copy);

}  // namespace corvalith::studio
