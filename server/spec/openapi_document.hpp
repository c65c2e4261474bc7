// The OpenAPI 3.1 document of the local REST API, made from the operation
// catalogue, the access lists and the component schemas.
#pragma once

#include "base/json/value_fwd.hpp"

namespace corvalith::server::spec {

// A fresh document on every call; the server builds it once (api_documents.hpp).
[[nodiscard]] json::Value build_openapi_document();

}  // namespace corvalith::server::spec
