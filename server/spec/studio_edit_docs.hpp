// The API documents' part for the Studio's scene, item and source edits: their
// request and reply schemas, and the edits that answer 201 or 204.
#pragma once

#include <optional>
#include <string_view>

#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

[[nodiscard]] SchemaMap studio_edit_schemas();
[[nodiscard]] std::optional<std::string_view> studio_edit_success_status(std::string_view method,
                                                                         std::string_view path);

}  // namespace corvalith::server::spec
