/*
 * Asks the lookup for each name in turn and stops at the first null, so a returned table holds no
 * null address.
 */
#include "wincam/mf_function_table.hpp"

namespace corvalith::wincam {

std::optional<std::array<void*, 8>> look_up_mf_functions(const std::function<void*(const char*)>& find) {
  std::array<void*, 8> found{};
  for (std::size_t i = 0; i < kMfFunctionNames.size(); ++i) {
    found[i] = find(kMfFunctionNames[i]);
    if (found[i] == nullptr) return std::nullopt;
  }
  return found;
}

}  // namespace corvalith::wincam
