// Reading one picture filter of the scene document (its id and "settings") into the
// engine's Effect. Unknown ids, and a look-up table that cannot be loaded, give
// nothing; every malformed setting falls back to its default.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"
#include "ziroraraz/gpu/effects/effect.hpp"

namespace corvalith::ziroraraz {

// Loads a colour look-up table file, or nothing when it cannot be read.
using LutLoader = std::function<std::shared_ptr<const Lut>(const std::string& path)>;

[[nodiscard]] std::optional<Effect> read_effect_settings(std::string_view id, const json::Value& settings,
                                                         const LutLoader& load_lut);

// "cx" and "cy" as whole numbers clamped to 0..16384 (0 when missing).
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> read_crop_size(const json::Value& settings);

}  // namespace corvalith::ziroraraz
