#include "ziroraraz/gpu/wgsl/effect_compile.hpp"

#include <shaderc/shaderc.hpp>

#include "base/text/whitespace.hpp"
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
    return std::unexpected("the shader couldn't be compiled (" + shader_error_line(result.GetErrorMessage()) + ")");
  }
  return std::vector<std::uint32_t>(result.cbegin(), result.cend());
}

std::string shader_error_line(std::string_view report) {
  while (!report.empty()) {
    const auto end = report.find('\n');
    std::string_view line = base::trim(report.substr(0, end));
    report = end == std::string_view::npos ? std::string_view() : report.substr(end + 1);
    if (line.empty()) continue;
    constexpr std::string_view kMark = "error: ";
    while (line.starts_with(kMark)) line.remove_prefix(kMark.size());
    return std::string(line);
  }
  return "it doesn't compile";
}

}  // namespace corvalith::ziroraraz::wgsl
