// The refusal of one member of a settings patch whose value doesn't fit: the
// words follow the kind of the value in force, so they fit what the member
// holds ("countdown_s: must be a whole number of 0 or more.").
#pragma once

#include <string>

#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

// "true or false", "a whole number of 0 or more", "a number", "a list", or
// "text" for anything else (objects and null included).
[[nodiscard]] std::string patch_kind_message(const std::string& member, const json::Value& current);

}  // namespace corvalith::engine
