// Small readers of the scene document: the privacy list, which camera a source
// opens, and the two plays-everywhere switches of a global sound source.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] std::vector<std::string> hidden_app_list(const json::Value& document);
[[nodiscard]] std::optional<std::string> camera_device_key(std::string_view kind, const json::Value& settings);

struct EverywhereFlags {
  bool main = true;
  bool vertical = true;
};
[[nodiscard]] EverywhereFlags read_everywhere_flags(const json::Value& source);

// Invisible characters taken out and the ends trimmed, so names that look alike
// compare alike.
[[nodiscard]] std::string clean_display_name(std::string_view name);

}  // namespace corvalith::ziroraraz
