// The built-in shaders as SPIR-V, one blob per module and entry point, compiled
// from gpu/shaders/*.glsl by the build.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvalith::ziroraraz {

struct ShaderEntry {
  std::string_view module;
  std::string_view entry;
  std::span<const std::uint32_t> spirv;
};

[[nodiscard]] std::span<const ShaderEntry> shader_entries();

// The entry's SPIR-V; empty when the build has no such entry.
[[nodiscard]] std::span<const std::uint32_t> shader_spirv(std::string_view module,
                                                          std::string_view entry);

}  // namespace corvalith::ziroraraz
