/*
 * Builds the replies that the routes share, so that status, content type and error shape are
 * decided in one place; engine errors are first translated into API errors, and query refusals
 * stay plain text.
 */
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

Response json_reply(unsigned status, std::string body) {
  return Response::text(status, "application/json", std::move(body));
}

Response invalid_reply(std::string message) { return api_error_response(api_error(400, "invalid", std::move(message))); }

Response engine_error_reply(engine::EngineError e) { return api_error_response(api_error_from_engine(std::move(e))); }

Response query_refusal_reply(std::string_view why) {
  return Response::text(400, "text/plain; charset=utf-8", "Failed to deserialize query string: " + std::string(why));
}

}  // namespace corvalith::server
