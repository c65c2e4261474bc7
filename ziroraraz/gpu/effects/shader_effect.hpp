// User shader effects: a short WGSL text defining `fn effect(uv: vec2<f32>) ->
// vec4<f32>`, checked when it comes in and compiled once per distinct text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvalith::ziroraraz {

inline constexpr std::size_t kShaderEffectMaxBytes = 65536;

// Success, or what is wrong with the text for the user.
[[nodiscard]] std::expected<void, std::string> check_shader_effect(std::string_view text);

}  // namespace corvalith::ziroraraz
