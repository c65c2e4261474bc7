#include "core/support/log_line_cleaning.hpp"

#include "base/text/ascii.hpp"

namespace corvalith::core {

namespace {

constexpr char kEsc = '\x1b';

}  // namespace

// Byte by byte: ESC, "[" and the letters are ASCII, which no byte of a longer
// UTF-8 character can be, so this is the same as walking characters.
std::string strip_ansi_escapes(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != kEsc || i + 1 >= line.size() || line[i + 1] != '[') {
      out += line[i++];
      continue;
    }
    i += 2;
    while (i < line.size() && !base::is_ascii_letter(line[i])) ++i;
    if (i < line.size()) ++i;  // the final letter
  }
  return out;
}

}  // namespace corvalith::core
