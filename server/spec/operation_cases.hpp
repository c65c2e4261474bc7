// The operations the OpenAPI document describes apart from the plain JSON
// form: uploads, downloads, the Store's asset route, byte ranges and the
// extra errors a few routes answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value_fwd.hpp"

namespace corvalith::server::spec {

// The schema of a body or form field that carries a file's bytes.
[[nodiscard]] json::Value binary_file_schema();

// Each keyed by the method and template exactly as the catalogue writes them.
[[nodiscard]] std::optional<json::Value> upload_request_body(std::string_view method, std::string_view path);
[[nodiscard]] std::optional<json::Value> special_success_response(std::string_view method, std::string_view path);
[[nodiscard]] std::vector<std::pair<std::string, json::Value>> extra_responses(std::string_view method,
                                                                               std::string_view path);

}  // namespace corvalith::server::spec
