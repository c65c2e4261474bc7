// The AsyncAPI 3.0 document of the live socket and the overlay socket: one
// message per frame type, with the API-key scopes that receive each live frame.
#pragma once

#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::server::spec {

// A live frame: "v", "type", "data" and a "seq" that may be null or left out.
// `scopes` is a text for people, not a list.
[[nodiscard]] json::Value live_message_schema(std::string_view frame_type, std::string_view summary,
                                              std::string_view scopes, json::Value data_schema);
// An overlay frame from the server: "v", "seq", "type", "data", all required.
[[nodiscard]] json::Value overlay_message_schema(std::string_view frame_type, std::string_view summary,
                                                 json::Value data_schema);
// A frame from the overlay page: "type" and "data".
[[nodiscard]] json::Value inbound_message_schema(std::string_view frame_type, std::string_view summary,
                                                 json::Value data_schema);

// A fresh document on every call; the server builds it once (api_documents.hpp).
[[nodiscard]] json::Value build_asyncapi_document();

}  // namespace corvalith::server::spec
