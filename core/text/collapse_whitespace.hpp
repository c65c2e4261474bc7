// One-line form of a text: every run of white space (the Unicode White_Space
// property) becomes one space, none left at either end. Counting a text's
// characters and showing a library's multi-line message both start here.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

// "  a \t b\u00A0c  " gives "a b c"; white space only gives "". Other
// characters, ill-formed bytes included, are copied unchanged.
std::string collapse_whitespace(std::string_view text);

}  // namespace corvalith::core
