// Whether bytes hold one complete JSON value followed only by white space
// (space, tab, line feed, carriage return). Only the syntax is looked at.
#pragma once

#include <string_view>

namespace corvalith::store {

bool is_well_formed_json(std::string_view text);

}  // namespace corvalith::store
