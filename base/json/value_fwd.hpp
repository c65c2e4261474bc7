// The parsed JSON value, declared only: enough to pass one by reference, to
// name it in a signature or to point at one. Code that builds, reads or holds
// a value by itself includes base/json/value.hpp, whose nlohmann header costs
// a second or more in every file that parses it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace corvalith::json {

using Value = nlohmann::json;

}  // namespace corvalith::json
