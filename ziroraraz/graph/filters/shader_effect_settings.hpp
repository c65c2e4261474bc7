// A shader effect filter's settings: which WGSL body (a file, typed text, a
// ready-made effect or an installed plug-in's) with its four parameters.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "ziroraraz/gpu/effects/effect.hpp"

namespace corvalith::ziroraraz {

// What the reader asks of the compositor and the plug-in registry. An empty hook
// knows nothing (no ready-made effect, no plug-in) and checks nothing.
struct ShaderEffectServices {
  std::function<std::optional<std::string>(std::string_view name)> ready_made_effect;
  std::function<std::optional<std::string>(std::string_view plugin_id)> plugin_effect_source;
  // Empty answer: ready; otherwise the reason the body cannot run.
  std::function<std::optional<std::string>(std::string_view body)> check_custom_effect;
};

[[nodiscard]] std::expected<effects::ShaderEffect, std::string> read_shader_effect(const json::Value& settings,
                                                                            const ShaderEffectServices& services);

}  // namespace corvalith::ziroraraz
