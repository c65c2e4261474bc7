/*
 * Applies the name rule as a chain of early refusals, testing UTF-8 validity first so that
 * characters are counted only in well-formed text.
 */
#include "studio/scenes/name_rule.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::studio {

bool is_good_name(std::string_view name) {
  if (!base::valid_utf8(name)) return false;
  const auto n = base::count_chars(name);
  if (n == 0 || n > kLongestName) return false;
  if (base::trim(name).size() != name.size()) return false;
  return !base::has_control(name);
}

}  // namespace corvalith::studio
