/*
 * Cuts text in one forward pass; the last piece is pushed before the return, so the result holds
 * at least one piece.
 */
#include "base/text/split.hpp"

namespace corvalith::base {

std::vector<std::string_view> split_on(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace corvalith::base
