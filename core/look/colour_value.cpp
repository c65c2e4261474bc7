#include "core/look/colour_value.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"

namespace corvalith::core {

bool is_colour_value(std::string_view text) noexcept {
  if (text == "transparent") return true;
  if (text.size() != 4 && text.size() != 5 && text.size() != 7 && text.size() != 9) return false;
  return text.front() == '#' && std::all_of(text.begin() + 1, text.end(), base::is_hex_digit);
}

}  // namespace corvalith::core
