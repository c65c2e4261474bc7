/*
 * Orders names by their bytes, with A to Z folded to lower case.
 */
#include "engine/sorting/name_order.hpp"

#include <algorithm>

namespace corvalith::engine {

namespace {

// Working on unsigned bytes puts non-ASCII bytes after ASCII ones, even where char is signed.
unsigned char lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

// Names that differ only in case are equal here: neither comes before the other.
bool name_before_ignoring_case(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

}  // namespace corvalith::engine
