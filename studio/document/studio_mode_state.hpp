// The Studio's own Studio Mode state in the document's "corvalith" object: the
// preview scene and the program copies with the one on air. Edits that replace the
// document carry these over; the walk over sources in use starts from the copies'
// items.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

inline constexpr std::array<std::string_view, 4> kStudioModeStateKeys = {"studio_mode", "program_copy",
                                                                         "program_on_air", "program_prev"};

// (key, copy of the value) for each of those keys that holds a value, in that order.
[[nodiscard]] std::vector<std::pair<std::string, json::Value>> corvalith_state_values(const json::Value& document);
// The "name" of every item of "program_copy" then of "program_prev" ("" when it
// isn't text); a copy whose "items" isn't an array names nothing.
[[nodiscard]] std::vector<std::string> program_copy_item_names(const json::Value& document);

}  // namespace corvalith::studio
