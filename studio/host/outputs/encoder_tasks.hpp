// The advanced options an encoder takes, with the values set for it, for the
// settings page's encoder panel.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// {"options": [descriptors], "values": {the map as given}}.
[[nodiscard]] std::expected<json::Value, std::string> encoder_options(const StudioState& state,
                                                                      std::string_view encoder,
                                                                      const std::map<std::string, std::string>& values);

}  // namespace corvalith::studio
