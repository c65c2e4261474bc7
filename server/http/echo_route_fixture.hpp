// Tests only: a route that reads a JSON body as a route does and answers its
// name, for tests of how bodies arrive.
#pragma once

#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/http/message.hpp"
#include "server/http/request_bodies.hpp"

namespace corvalith::server::testing {

inline async::Task<Response> echo_name(Request& r) {
  auto read = read_json_body<NameBody>(r);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  co_return Response::text(200, "application/json", "{\"name\":\"" + body->name + "\"}");
}

}  // namespace corvalith::server::testing
