// The program's version, from the build.
#pragma once

#include <string_view>

namespace corvalith::base {

std::string_view version();

}  // namespace corvalith::base
