// A shader effect's WGSL text made into the SPIR-V of its fragment stage: our WGSL
// front end, then the GLSL compiler.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::ziroraraz::wgsl {

[[nodiscard]] std::expected<std::vector<std::uint32_t>, std::string> compile_effect(std::string_view text);

// The compiler's report as one line for the user: its first line with text,
// without leading "error: " marks; "it doesn't compile" when it has none.
[[nodiscard]] std::string shader_error_line(std::string_view report);

}  // namespace corvalith::ziroraraz::wgsl
