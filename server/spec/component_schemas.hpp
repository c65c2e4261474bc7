// The named schemas of the request and reply bodies of the local API, which
// both API documents refer to by "#/components/schemas/<name>".
#pragma once

#include "base/json/value_fwd.hpp"

namespace corvalith::server::spec {

// A fresh map from schema name to schema on every call.
[[nodiscard]] json::Value build_component_schemas();

}  // namespace corvalith::server::spec
