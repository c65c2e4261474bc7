// The item of a scene that shows a named source, for the push-to-hold keys
// ("push_show:" and "push_hide:" followed by the source's name): its id and
// whether it is shown now, looked up in the scene's item tree as the Studio
// answers it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::desktop {

struct FoundItem {
  std::int64_t id = 0;
  bool visible = true;
  bool operator==(const FoundItem&) const = default;
};

// Depth first, a group before its items; the first item whose name matches
// byte for byte and whose id is a signed 64-bit integer wins. No "visible"
// counts as shown.
[[nodiscard]] std::optional<FoundItem> find_item_by_name(const json::Value& tree, std::string_view name);

}  // namespace corvalith::desktop
