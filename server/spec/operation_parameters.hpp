// The query and header parameters of the few operations that take them, as
// OpenAPI parameter objects.
#pragma once

#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::server::spec {

// The `w` of the still operations: the thumbnail width.
[[nodiscard]] json::Value still_width_parameter();
// The `fresh` of the still operations: past the still cache.
[[nodiscard]] json::Value still_fresh_parameter();

// For the method and template exactly as the catalogue writes them; an empty
// array for every other operation.
[[nodiscard]] json::Value operation_extra_parameters(std::string_view method, std::string_view path);

}  // namespace corvalith::server::spec
