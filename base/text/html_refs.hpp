// HTML character references ("&amp;", "&#40;", "&lpar;" ...) decoded the way a
// browser decodes them, so that checks of markup see what the browser will
// act on rather than what was typed.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::base {

enum class RefContext : bool {
  Text,       // element content
  Attribute,  // attribute values: a reference without ";" before "=" or a letter or digit stays
};

std::string decode_char_refs(std::string_view text, RefContext where);

}  // namespace corvalith::base
