// The answers every core route gives alike: a JSON body with its status, the
// refusal of a check the route makes itself (400 "invalid", no hint), and an
// engine failure turned into its error answer.
#pragma once

#include <string>
#include <string_view>

#include "engine/error.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

[[nodiscard]] Response json_reply(unsigned status, std::string body);
[[nodiscard]] Response invalid_reply(std::string message);
[[nodiscard]] Response engine_error_reply(engine::EngineError e);
// A query that doesn't read as the route's fields: 400 in plain text,
// "Failed to deserialize query string: " and why.
[[nodiscard]] Response query_refusal_reply(std::string_view why);

}  // namespace corvalith::server
