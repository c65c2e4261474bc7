/*
 * Hands out the CORVALITH_VERSION macro as a string_view.
 */
#include "base/version.hpp"

namespace corvalith::base {

std::string_view version() { return CORVALITH_VERSION; }

}  // namespace corvalith::base
