// One scene of a design: a named canvas with its layers, which can be put
// on an overlay as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

struct Scene {
  std::string key;  // the screen's key within its design
  std::string name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<std::string> background;
  std::vector<Widget> layers;
  bool operator==(const Scene&) const = default;
};
CORVALITH_JSON_RECORD(Scene);

}  // namespace corvalith::core
