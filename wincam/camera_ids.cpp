/*
 * Prints an identifier in its braced text form, the last eight bytes one at a time in stored
 * order.
 */
#include "wincam/camera_ids.hpp"

#include <cstdio>

namespace corvalith::wincam {

std::string registry_form(const Guid& g) {
  // 32 hex digits, four hyphens and two braces, plus the terminating zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.data1),
                unsigned{g.data2}, unsigned{g.data3}, unsigned{g.data4[0]}, unsigned{g.data4[1]}, unsigned{g.data4[2]},
                unsigned{g.data4[3]}, unsigned{g.data4[4]}, unsigned{g.data4[5]}, unsigned{g.data4[6]},
                unsigned{g.data4[7]});
  return text;
}

}  // namespace corvalith::wincam
