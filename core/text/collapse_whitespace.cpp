#include "core/text/collapse_whitespace.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto step = base::decode_utf8(text, pos);
    if (step.valid && base::is_white_space(step.scalar)) {
      gap = !out.empty();
    } else {
      if (gap) out.push_back(' ');
      gap = false;
      out.append(text.substr(pos, step.size));
    }
    pos += step.size;
  }
  return out;
}

}  // namespace corvalith::core
