// Cutting a shader effect's WGSL text into tokens, for the reader.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ziroraraz/gpu/wgsl/wgsl_ast.hpp"

namespace corvalith::ziroraraz::wgsl {

struct Token {
  enum class Kind : std::uint8_t { Ident, Int, Float, Punct, End };
  Kind kind = Kind::End;
  std::string text;
  Pos pos;
};

[[nodiscard]] std::expected<std::vector<Token>, Error> lex_wgsl(std::string_view text);

// Reserved words can't be names.
[[nodiscard]] bool is_keyword(std::string_view s);

}  // namespace corvalith::ziroraraz::wgsl
