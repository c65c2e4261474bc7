// Shader effect texts come from users and plug-ins: the WGSL front end must refuse
// any text cleanly, never crash or run away.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/testing/fuzz_target.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)corvalith::ziroraraz::wgsl::translate_effect(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
