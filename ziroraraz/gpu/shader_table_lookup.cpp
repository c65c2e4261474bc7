/*
 * Finds a built-in shader by a linear search for the first entry matching both module and entry
 * point.
 */
#include "ziroraraz/gpu/shader_table.hpp"

namespace corvalith::ziroraraz {

std::span<const std::uint32_t> shader_spirv(std::string_view module, std::string_view entry) {
  for (const ShaderEntry& e : shader_entries()) {
    if (e.module == module && e.entry == entry) return e.spirv;
  }
  return {};
}

}  // namespace corvalith::ziroraraz
