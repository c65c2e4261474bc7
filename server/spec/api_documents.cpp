/*
 * Runs the two document builders and answers requests from the stored text; each handler goes
 * through an accessor whose static local keeps the result until the process ends.
 */
#include "server/spec/api_documents.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/spec/asyncapi_document.hpp"
#include "server/spec/openapi_document.hpp"

namespace corvalith::server {

namespace {

template <class Build>
BuiltDocument build_once(Build build) {
  // The measured time covers both building the value and writing it as text.
  const auto start = std::chrono::steady_clock::now();
  BuiltDocument out;
  out.text = json::value_to_text(build());
  out.build_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  return out;
}

}  // namespace

const BuiltDocument& openapi_document_text() {
  // C++ lets one thread initialise a static local; if that throws, the next call tries again.
  static const BuiltDocument doc = build_once(spec::build_openapi_document);
  return doc;
}

const BuiltDocument& asyncapi_document_text() {
  static const BuiltDocument doc = build_once(spec::build_asyncapi_document);
  return doc;
}

async::Task<Response> serve_openapi(Request&) {
  co_return Response::text(200, "application/json", openapi_document_text().text);
}

async::Task<Response> serve_asyncapi(Request&) {
  co_return Response::text(200, "application/json", asyncapi_document_text().text);
}

}  // namespace corvalith::server
