/*
 * Tells whether a name is one that Windows reserves for a device, in either case and whatever
 * follows the first dot.
 */
#include "base/text/device_names.hpp"

#include <string>

#include "base/text/ascii.hpp"

namespace corvalith::base {

bool is_windows_device_name(std::string_view name) {
  const std::string stem = ascii_lower(name.substr(0, name.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  if (stem.size() < 4 || (!stem.starts_with("com") && !stem.starts_with("lpt"))) return false;
  const std::string_view number = std::string_view(stem).substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  // Superscript one, two and three take two bytes each in UTF-8, so the single-byte test misses
  // them.
  return number == "\u00b9" || number == "\u00b2" || number == "\u00b3";
}

}  // namespace corvalith::base
