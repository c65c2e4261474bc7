// The ready-made shader effects the Studio offers by id and name, and the text a
// new effect starts from.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace corvalith::ziroraraz {

struct ShaderPreset {
  std::string_view id;
  std::string_view name;
  std::string_view text;
};

[[nodiscard]] std::span<const ShaderPreset> shader_effect_presets();
// The text of the ready-made effect with this id.
[[nodiscard]] std::optional<std::string_view> find_shader_preset(std::string_view id);
[[nodiscard]] std::string_view new_shader_effect_text();

}  // namespace corvalith::ziroraraz
