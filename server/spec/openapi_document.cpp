/*
 * Builds the REST API's OpenAPI document as one JSON value. build_openapi_document walks the
 * operation catalogue and files each operation under its path and lower-case method, and
 * build_operation puts together its id, scopes, parameters, security, body and responses. The
 * scopes come from putting a sample path to check_key_scope, so they follow the access check.
 * Optional bodies and success codes instead hang on exact method and path texts listed here: a
 * renamed route must be renamed there too, or it falls back to the default of its method.
 */
#include "server/spec/studio_edit_docs.hpp"
#include "server/spec/openapi_document.hpp"

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/version.hpp"
#include "core/access/api_key_scope.hpp"
#include "server/access/key_scopes.hpp"
#include "server/spec/component_schemas.hpp"
#include "server/spec/operation_cases.hpp"
#include "server/spec/operation_docs.hpp"
#include "server/spec/operation_parameters.hpp"
#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

namespace {

// Written without the "/api/v1" prefix, as the catalogue's paths are. This route hands out the
// session token, so it is the one published as needing no credentials.
constexpr std::string_view kPairPath = "/session/pair";

// The size test comes first because front() and back() of an empty view are undefined, and an
// empty segment does occur. It also keeps the size() - 2 in build_operation from wrapping below
// zero.
bool is_placeholder(std::string_view segment) {
  return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
}

// Leading slashes dropped, then split at every "/", empty pieces kept.
std::vector<std::string_view> segments_of(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  // The pieces are views into the caller's text and are good only while that text lives.
  // "/designs/{id}" gives "designs" and "{id}", "/a/" gives "a" and an empty piece, and an empty
  // path gives one empty piece.
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t slash = path.find('/');
    // Without a further slash the position is npos, and substr then takes all that is left; the
    // last piece is therefore stored before the return.
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return out;
    path.remove_prefix(slash + 1);
  }
}

// Every character that is not an ASCII letter or digit becomes one "_"; a
// UTF-8 sequence counts as one character.
std::string operation_id(std::string_view method, const std::vector<std::string_view>& segments) {
  // GET "/designs/{id}" becomes "get_designs__id_": one "_" before each segment, and one more for
  // each brace.
  std::string id = base::ascii_lower(method);
  for (std::string_view s : segments) {
    id += '_';
    for (std::size_t i = 0; i < s.size(); ++i) {
      // std::isalnum is undefined for a negative value, which a plain char above 0x7F may be.
      const auto c = static_cast<unsigned char>(s[i]);
      if (std::isalnum(c) && c < 0x80) {
        id += static_cast<char>(c);
      } else if (c < 0x80 || (c & 0xC0) == 0xC0) {
        // An ASCII sign or a UTF-8 lead byte (0xC0 and up) gives the "_"; the continuation bytes
        // 0x80 to 0xBF match neither branch and add nothing. "é", the bytes C3 A9, thus gives a
        // single "_".
        id += '_';
      }
    }
  }
  return id;
}

// Turns the template into a path such as a real request would have, because the access check is
// asked about paths and not templates: "/designs/{id}" becomes "/designs/sample".
std::string probe_path(const std::vector<std::string_view>& segments) {
  std::string out;
  for (std::string_view s : segments) {
    out += '/';
    out += (!s.empty() && s.front() == '{' && s.back() == '}') ? std::string_view("sample") : s;
  }
  return out;
}

Value json_content(Schema schema) {
  Value content = Value::object();
  content["application/json"]["schema"] = std::move(schema).value();
  return content;
}

// No "required" member is written, which in OpenAPI means the same as false.
Value plain_object_body() {
  Value body = Value::object();
  body["content"] = json_content(object());
  return body;
}

// The first match wins: a schema named by the operation makes the body required, a PUT without one
// takes any object, then come the listed optional bodies, and any other POST takes any object. The
// remaining methods get no body.
std::optional<Value> request_body(const OperationDoc& op) {
  if (!op.request_schema.empty()) {
    Value body = Value::object();
    body["required"] = true;
    body["content"] = json_content(ref(op.request_schema));
    return body;
  }
  if (op.method == "PUT") return plain_object_body();
  // The routes whose body may be left out.
  constexpr std::pair<std::string_view, std::string_view> kOptionalBodies[] = {
      {"/studio/engine/sources/{name}/screenshot", "StudioSourceScreenshotRequest"},
      {"/studio/engine/transitions/{name}/duplicate", "DuplicateTransitionBody"},
  };
  // This has to run before the general POST rule below, which would otherwise answer for these
  // routes and lose their schema. An operation that names a request_schema never gets this far.
  for (const auto& [path, schema] : kOptionalBodies) {
    if (op.method != "POST" || op.path != path) continue;
    Value body = Value::object();
    body["required"] = false;
    body["content"] = json_content(ref(schema));
    return body;
  }
  if (op.method == "POST") return plain_object_body();
  return std::nullopt;
}

// Paths are compared as templates, so "{scene}" is literal text here. studio_edit_success_status
// is asked first and overrides even the DELETE rule; a route that no list names answers 200.
std::string success_status(const OperationDoc& op) {
  if (auto edit = studio_edit_success_status(op.method, op.path)) return std::string(*edit);
  if (op.method == "DELETE") return "204";
  if (op.method == "POST" && (op.path == "/studio/engine/record/chapter" || op.path == "/studio/engine/record/split" ||
                              op.path == "/studio/engine/log/show")) {
    return "204";
  }
  if ((op.method == "POST" && (op.path == "/studio/engine/scenes/{scene}/current" || op.path == "/studio/engine/record/pause" ||
                               op.path == "/studio/engine/studio-mode/transition")) ||
      (op.method == "PUT" && (op.path == "/studio/engine/studio-mode" || op.path == "/studio/engine/studio-mode/preview" ||
                              op.path == "/studio/engine/studio-mode/options" ||
                              op.path == "/studio/engine/transition" ||
                              op.path == "/studio/engine/transitions/{name}/default" ||
                              op.path == "/studio/engine/transition-matrix" || op.path == "/studio/engine/quick-transitions"))) {
    return "204";
  }
  if (op.method == "POST" && (op.path == "/api-keys" || op.path == "/studio/engine/transitions" || op.path == "/schedule" || op.path == "/store/install" ||
                              op.path == "/alert-rules/{id}/clone-platform" || op.path == "/backups" ||
                              op.path == "/quotes" || op.path == "/counters" ||
                              op.path == "/studio/engine/projectors")) {
    return "201";
  }
  return "200";
}

// A 204 has no body, so it returns before any schema is looked at. After that a special response
// takes precedence over the operation's response_schema; with neither, the answer is described as
// any JSON object or array.
Value success_response(const OperationDoc& op, std::string_view status) {
  Value r = Value::object();
  if (status == "204") {
    r["description"] = "Success (no content)";
    return r;
  }
  if (auto special = special_success_response(op.method, op.path)) return std::move(*special);
  r["description"] = "Success";
  r["content"] = json_content(op.response_schema.empty() ? Schema().set("type", Value::array({"object", "array"}))
                                                         : ref(op.response_schema));
  return r;
}

Value error_response(std::string_view description) {
  Value r = Value::object();
  r["description"] = description;
  r["content"] = json_content(ref("ApiError"));
  return r;
}

Value build_operation(const OperationDoc& op) {
  const auto segments = segments_of(op.path);
  Value o = Value::object();
  o["operationId"] = operation_id(op.method, segments);

  const std::string probe = probe_path(segments);
  Value scopes = Value::array();
  // Relies on the scopes being numbered without gaps from 0 with Settings last. A scope placed
  // after Settings would be missing from every operation.
  for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(core::ApiKeyScope::Settings); ++i) {
    const auto scope = static_cast<core::ApiKeyScope>(i);
    // Each scope is tested alone, as a key holding only that one, so the list says which single
    // scopes are enough.
    if (check_key_scope(std::span(&scope, 1), op.method, probe)) scopes.push_back(json::to_value(scope));
  }
  // Has to come before scopes is moved from. The pairing route has no scope either, but it is open
  // rather than bound to the PC, hence the exception.
  if (scopes.empty() && op.path != kPairPath) o["x-pc-only"] = true;
  o["x-corvalith-scopes"] = std::move(scopes);
  o["tags"] = Value::array({op.tag});
  o["summary"] = op.summary;

  Value parameters = Value::array();
  for (std::string_view s : segments) {
    if (!is_placeholder(s)) continue;
    Value p = Value::object();
    p["in"] = "path";
    // Cuts off both braces: "{id}" has four characters, so two are taken from position 1.
    p["name"] = s.substr(1, s.size() - 2);
    p["required"] = true;
    p["schema"] = text().value();
    parameters.push_back(std::move(p));
  }
  // Extra parameters go after those of the path, which keeps the path's own order at the front of
  // the list.
  for (auto& p : operation_extra_parameters(op.method, op.path)) parameters.push_back(std::move(p));
  if (!parameters.empty()) o["parameters"] = std::move(parameters);

  if (op.path == kPairPath) {
    // An empty list says that no credentials are needed.
    o["security"] = Value::array();
  } else {
    Value requirement = Value::object();
    requirement["bearerAuth"] = Value::array();
    o["security"] = Value::array({std::move(requirement)});
  }

  std::optional<Value> body = request_body(op);
  // An upload body replaces whatever request_body chose, as a POST would otherwise be described as
  // taking a JSON object.
  if (auto upload = upload_request_body(op.method, op.path)) body = std::move(upload);
  if (body) o["requestBody"] = std::move(*body);

  Value responses = Value::object();
  const std::string status = success_status(op);
  responses[status] = success_response(op, status);
  // Later entries overwrite earlier ones: an extra response may replace the success response, but
  // the 401, 403 and 429 set below replace any extra with the same code.
  for (auto& [code, response] : extra_responses(op.method, op.path)) responses[code] = std::move(response);
  responses["401"] = error_response("Missing, invalid, revoked, or expired credentials.");
  responses["403"] = error_response("Insufficient API key scope, forbidden origin, or PC-only endpoint.");
  responses["429"] = error_response("Per-key rate limit exceeded (see Retry-After header).");
  o["responses"] = std::move(responses);
  return o;
}

}  // namespace

Value build_openapi_document() {
  Value paths = Value::object();
  for (const OperationDoc& op : operation_catalogue()) {
    // Operations on the same path share one entry and differ by method, in lower case as OpenAPI
    // demands. A second operation with the same method and path would silently replace the first.
    paths["/api/v1" + std::string(op.path)][base::ascii_lower(op.method)] = build_operation(op);
  }

  Value doc = Value::object();
  doc["openapi"] = "3.1.0";
  doc["jsonSchemaDialect"] = "https://spec.openapis.org/oas/3.1/dialect/base";
  doc["info"]["title"] = "Corvalith Local REST API";
  doc["info"]["version"] = base::version();
  doc["info"]["summary"] = "Loopback HTTP API exposed by the local Corvalith engine and desktop daemon.";
  doc["info"]["description"] =
      "Authenticate using a dashboard pairing token or a scoped local API key (`Authorization: Bearer qx_key_...`). Keys "
      "are hashed with SHA-256, rate-limited (120 req/min default), audited without storing the secret, and never "
      "permitted on PC-only secret, account, plugin, diagnostics, or key-management endpoints.";
  Value server = Value::object();
  server["url"] = "http://127.0.0.1:47820";
  server["description"] = "Local Corvalith daemon (loopback default)";
  doc["servers"] = Value::array({std::move(server)});
  Value bearer = Value::object();
  bearer["type"] = "http";
  bearer["scheme"] = "bearer";
  bearer["bearerFormat"] = "qx_key_<64 hex> or session token";
  bearer["description"] = "Scoped local API key (`qx_key_...`) or browser session token from `POST /api/v1/session/pair`.";
  doc["components"]["securitySchemes"]["bearerAuth"] = std::move(bearer);
  // The "$ref" values written into the operations point into this object, so each name they use
  // has to be a key here.
  doc["components"]["schemas"] = build_component_schemas();
  doc["paths"] = std::move(paths);
  return doc;
}

}  // namespace corvalith::server::spec
