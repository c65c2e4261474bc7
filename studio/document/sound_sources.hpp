// The sources an audio visualizer can listen to: every source of the document with
// a mixer, leaving out scenes, groups, kinds that make no sound of their own and
// capture devices (whose sound arrives through a source of its own).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::studio {

// Names in document order; `excluded` (the visualizer itself) is left out.
[[nodiscard]] std::vector<std::string> sound_source_names(const json::Value& sources, std::string_view excluded);

}  // namespace corvalith::studio
