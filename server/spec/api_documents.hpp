// The two API documents as the server serves them: each built once, on the
// first request, and then answered as a copy of the same bytes.
#pragma once

#include <chrono>
#include <string>

#include "base/async/task.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

struct BuiltDocument {
  std::string text;  // compact JSON
  std::chrono::microseconds build_time{};
};

// Built on first use; a caller that comes while it is being built waits for it.
[[nodiscard]] const BuiltDocument& openapi_document_text();
[[nodiscard]] const BuiltDocument& asyncapi_document_text();

async::Task<Response> serve_openapi(Request& request);
async::Task<Response> serve_asyncapi(Request& request);

}  // namespace corvalith::server
