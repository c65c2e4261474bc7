// A Streamlabs Desktop scene collection turned into the Studio's OBS-format scene
// document: its sources (kinds of other systems translated, arriving empty), then
// its scenes, its transitions and the connections between scenes as transition
// rules. Reads nothing but its input and never fails.
#pragma once

#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

[[nodiscard]] json::Value convert_streamlabs_collection(const json::Value& streamlabs, std::string_view name);

}  // namespace corvalith::studio
