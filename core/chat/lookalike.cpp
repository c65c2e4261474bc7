/*
 * Maps single characters to the form the word matchers compare. Lower-casing comes first and the
 * look-alike fold second, since the fold's table has no upper-case letters.
 */
#include "core/chat/lookalike.hpp"

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

char32_t fold_lookalike(char32_t c) noexcept {
  switch (c) {
    // Several characters share one letter, so "fr33" folds to "free" and "1", "!" and "|" all
    // become "i", never "l".
    case U'4': case U'@': case 0x03B1: case 0x0430: return U'a';
    case U'8': case 0x03B2: case 0x0432: return U'b';
    case 0x0441: return U'c';
    case U'3': case 0x03B5: case 0x0435: return U'e';
    case U'9': case 0x0261: return U'g';
    case U'!': case U'1': case U'|': case 0x03B9: case 0x0456: return U'i';
    case 0x0458: return U'j';
    case 0x03BA: case 0x043A: return U'k';
    case 0x043C: return U'm';
    case 0x03B7: case 0x043D: return U'n';
    case U'0': case 0x03BF: case 0x043E: return U'o';
    case 0x03C1: case 0x0440: return U'p';
    case U'$': case U'5': case 0x0455: return U's';
    case U'7': case 0x03C4: case 0x0442: return U't';
    case 0x03BD: return U'v';
    case 0x03C7: case 0x0445: return U'x';
    case 0x0443: return U'y';
    default: return c;
  }
}

void append_lower_char(std::string& out, char32_t c) {
  // ASCII is mapped directly, which avoids building a temporary string for the commonest
  // characters.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c));
    return;
  }
  // Lower-casing works on text rather than on one code point, which leaves room for a result of
  // several characters.
  std::string one;
  base::append_utf8(one, c);
  out += base::to_lower(one);
}

}  // namespace corvalith::core
