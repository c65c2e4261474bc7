#include "ziroraraz/gpu/wgsl/effect_compile.hpp"

#include <shaderc/shaderc.hpp>

#include "ziroraraz/gpu/graphics_error.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"

namespace corvalith::ziroraraz::wgsl {

std::expected<std::vector<std::uint32_t>, std::string> compile_effect(std::string_view text) {
  auto glsl = translate_effect(text);
  if (!glsl) return std::unexpected(glsl.error());
  // One compiler for the process: making one sets the GLSL compiler's tables up
  // afresh, a tenth of a second each time. Compiling on it may run on any thread.
  static const shaderc::Compiler compiler;
  shaderc::CompileOptions options;
  options.SetTargetEnvironment(shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_3);
  // The driver optimises the shader anyway; compiling fast matters more here.
  options.SetOptimizationLevel(shaderc_optimization_level_zero);
  const auto result = compiler.CompileGlslToSpv(*glsl, shaderc_fragment_shader, "shader effect", options);
  if (result.GetCompilationStatus() != shaderc_compilation_status_success) {
    return std::unexpected("the shader couldn't be compiled (" + collapse_whitespace(result.GetErrorMessage()) + ")");
  }
  return std::vector<std::uint32_t>(result.cbegin(), result.cend());
}

}  // namespace corvalith::ziroraraz::wgsl
