// Reading a shader effect's WGSL text into its syntax tree.
#pragma once

#include <expected>
#include <string_view>

#include "ziroraraz/gpu/wgsl/wgsl_ast.hpp"

namespace corvalith::ziroraraz::wgsl {

// Nesting deeper than this (blocks, parentheses, calls) is refused, so no text can
// exhaust the reader's stack.
inline constexpr int kMaxNesting = 64;

[[nodiscard]] std::expected<Module, Error> parse_wgsl(std::string_view text);

}  // namespace corvalith::ziroraraz::wgsl
