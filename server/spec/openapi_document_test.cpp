/*
 * Compares the finished API document with the route table, the operation docs and fixed JSON
 * texts. The fixture builds the document once, and the tests read that one copy through op(),
 * text() and keys(); the tests of extra parameters call their functions directly. Many
 * expectations are exact counts, key lists or whole JSON values, so an intended change to the API
 * has to be made here too.
 */
#include "server/spec/openapi_document.hpp"

#include <gtest/gtest.h>

#include <set>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/routes/api_routes.hpp"
#include "server/spec/operation_docs.hpp"
#include "server/spec/operation_parameters.hpp"

namespace corvalith::server::spec {
namespace {

class OpenApiDocumentTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one, so the tests share the
  // document and mustn't change it.
  static void SetUpTestSuite() { doc_ = new json::Value(build_openapi_document()); }
  static void TearDownTestSuite() { delete doc_; }
  // Takes the method in lower case and the path without "/api/v1", unlike the operation docs,
  // whose methods are in upper case. Both must exist in the document, since this is the same
  // non-const [] with which the builder creates members. The reference points into the shared
  // document.
  static const json::Value& op(const std::string& method, const std::string& path) {
    return (*doc_)["paths"]["/api/v1" + path][method];
  }
  // Comparing the whole value as text also catches a member too many, which a look at single
  // members would miss.
  static std::string text(const json::Value& v) { return json::value_to_text(v); }
  // Gives the keys in the order the object yields them. The expected lists are in alphabetical
  // order, whatever order the builder set the members in.
  static std::vector<std::string> keys(const json::Value& v) {
    std::vector<std::string> out;
    for (const auto& [k, _] : v.items()) out.push_back(k);
    return out;
  }
  static json::Value* doc_;
};
json::Value* OpenApiDocumentTest::doc_ = nullptr;

// Checks both directions: each operation has a route and each route has an operation, GET /live
// excepted. Either check alone would miss a gap on the other side.
TEST_F(OpenApiDocumentTest, EveryRouteButTheLiveSocketIsOneOperation) {
  std::set<std::pair<std::string_view, std::string_view>> routes;
  for (const ApiRoute& r : api_route_table()) routes.insert({r.method, r.path});
  std::set<std::pair<std::string_view, std::string_view>> docs;
  for (const OperationDoc& d : operation_docs()) {
    // insert reports false in second when the pair was already there, which is how a route
    // documented twice is found.
    EXPECT_TRUE(docs.insert({d.method, d.path}).second) << "twice: " << d.method << " " << d.path;
    EXPECT_TRUE(routes.contains({d.method, d.path})) << "no route for " << d.method << " " << d.path;
  }
  for (const auto& r : routes) {
    if (r != std::pair<std::string_view, std::string_view>("GET", "/live")) {
      EXPECT_TRUE(docs.contains(r)) << "undocumented route " << r.first << " " << r.second;
    }
  }
  std::size_t operations = 0;
  // The members of a path's entry are its methods, so their number is its operations: GET, PUT and
  // DELETE on "/designs/{id}" count as three operations but one path.
  for (const auto& [path, item] : (*doc_)["paths"].items()) operations += item.size();
  // Counted in the built document, which is made from operation_catalogue, while the loops above
  // read operation_docs. A new route changes this number, and the next one too if its path is new.
  EXPECT_EQ(operations, 525u);
  EXPECT_EQ((*doc_)["paths"].size(), 414u);
}

// The builder writes a reference from a schema's name without looking it up, so a misspelt name
// would show only here.
TEST_F(OpenApiDocumentTest, EverySchemaNamedResolves) {
  const json::Value& schemas = (*doc_)["components"]["schemas"];
  for (const OperationDoc& d : operation_docs()) {
    if (!d.request_schema.empty()) {
      EXPECT_TRUE(schemas.contains(d.request_schema)) << d.request_schema;
    }
    if (!d.response_schema.empty()) {
      EXPECT_TRUE(schemas.contains(d.response_schema)) << d.response_schema;
    }
  }
  // No operation doc has to name these two: the builder itself uses them, for the error responses
  // and for an optional body.
  EXPECT_TRUE(schemas.contains("ApiError"));
  EXPECT_TRUE(schemas.contains("StudioSourceScreenshotRequest"));
}

TEST_F(OpenApiDocumentTest, ScopesPcOnlyAndSecurityFollowTheAccessLists) {
  struct Case {
    std::string method, path, scopes;
    bool pc_only;
    std::string security;
  };
  const std::string bearer = R"j([{"bearerAuth":[]}])j";
  // The cases cover each outcome: no scope on the open pairing route, no scope and so PC-only, all
  // six scopes, some of them, and a single one.
  const Case cases[] = {
      {"post", "/session/pair", "[]", false, "[]"},
      {"get", "/api-keys", "[]", true, bearer},
      {"get", "/status", R"j(["read_only","chat","alerts","studio_control","go_live","settings"])j", false, bearer},
      {"get", "/openapi.json", R"j(["read_only","chat","alerts","studio_control","go_live","settings"])j", false, bearer},
      {"get", "/designs/{id}", R"j(["read_only","alerts"])j", false, bearer},
      {"post", "/studio/engine/scenes/{scene}/current", R"j(["studio_control"])j", false, bearer},
  };
  for (const Case& c : cases) {
    const json::Value& o = op(c.method, c.path);
    EXPECT_EQ(text(o["x-corvalith-scopes"]), c.scopes) << c.path;
    // Presence is enough to test, as the builder writes the member only when it is true.
    EXPECT_EQ(o.contains("x-pc-only"), c.pc_only) << c.path;
    EXPECT_EQ(text(o["security"]), c.security) << c.path;
  }
}

TEST_F(OpenApiDocumentTest, OperationIdsAndPathParameters) {
  // The three underscores before "name" are the closing brace of "{item_id}", the separator and
  // the opening brace of "{name}".
  EXPECT_EQ(op("get", "/store/assets/{item_id}/{name}")["operationId"], "get_store_assets__item_id___name_");
  EXPECT_EQ(op("post", "/session/pair-code")["operationId"], "post_session_pair_code");
  EXPECT_EQ(op("get", "/designs/{id}")["operationId"], "get_designs__id_");
  const json::Value& filter = op("get", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/settings");
  std::vector<std::string> names;
  for (const auto& p : filter["parameters"]) names.push_back(p["name"]);
  // The order counts too: parameters appear as their placeholders do in the path, from left to
  // right.
  EXPECT_EQ(names, (std::vector<std::string>{"scene", "id", "filter"}));
  EXPECT_EQ(text(filter["parameters"][0]), R"j({"in":"path","name":"scene","required":true,"schema":{"type":"string"}})j");
  // With no parameters the member is left out altogether, not written as an empty array.
  EXPECT_FALSE(op("get", "/status").contains("parameters"));
  EXPECT_EQ(keys(op("get", "/designs/{id}")),
            (std::vector<std::string>{"operationId", "parameters", "responses", "security", "summary", "tags",
                                      "x-corvalith-scopes"}));
}

TEST_F(OpenApiDocumentTest, BodiesAndResponsesByMethodAndPath) {
  // The success response, the request body, and the response codes in order.
  EXPECT_EQ(text(op("delete", "/designs/{id}")["responses"]["204"]), R"j({"description":"Success (no content)"})j");
  EXPECT_FALSE(op("delete", "/designs/{id}").contains("requestBody"));
  EXPECT_FALSE(op("get", "/designs/{id}").contains("requestBody"));
  EXPECT_EQ(keys(op("get", "/designs/{id}")["responses"]), (std::vector<std::string>{"200", "401", "403", "429"}));
  // The 409 comes from extra_responses and exists for the PUT but not for the GET above; the
  // sorted keys put it between 403 and 429.
  EXPECT_EQ(keys(op("put", "/designs/{id}")["responses"]), (std::vector<std::string>{"200", "401", "403", "409", "429"}));
  // No schema is named for this PUT, so its body is any object without a "required" member; the
  // POST below names one and is marked as required.
  EXPECT_EQ(text(op("put", "/timers/{id}")["requestBody"]), R"j({"content":{"application/json":{"schema":{"type":"object"}}}})j");
  EXPECT_EQ(text(op("post", "/chat/send")["requestBody"]),
            R"j({"content":{"application/json":{"schema":{"$ref":"#/components/schemas/ChatSendRequest"}}},"required":true})j");
  EXPECT_EQ(op("post", "/studio/engine/sources/{name}/screenshot")["requestBody"]["required"], false);
  EXPECT_EQ(text(op("get", "/chat")["responses"]["200"]),
            R"j({"content":{"application/json":{"schema":{"type":["object","array"]}}},"description":"Success"})j");
  EXPECT_EQ(keys(op("post", "/store/install")["responses"]), (std::vector<std::string>{"201", "401", "403", "409", "429"}));
  // The keys are sorted, so the first is the lowest code, here the success code.
  EXPECT_EQ(keys(op("post", "/api-keys")["responses"])[0], "201");

  EXPECT_TRUE(op("post", "/media")["requestBody"]["content"].contains("multipart/form-data"));
  EXPECT_FALSE(op("get", "/media").contains("requestBody"));
  EXPECT_EQ(text(op("post", "/import/streamlabs/preview")["requestBody"]["content"]["multipart/form-data"]["schema"]
                     ["properties"]["tips"]),
            R"j({"format":"binary","type":"string"})j");
  EXPECT_FALSE(op("post", "/import/streamlabs/preview")["requestBody"]["content"]["multipart/form-data"]["schema"].contains(
      "required"));

  const json::Value& exported = op("post", "/export")["responses"]["200"];
  EXPECT_TRUE(exported["content"].contains("application/zip"));
  EXPECT_FALSE(exported["content"].contains("application/json"));
  // Only the description's length of 53 bytes is compared, not its wording.
  EXPECT_EQ(exported["headers"]["Content-Disposition"]["description"].get<std::string>().size(), 53u);

  const json::Value& clip = op("get", "/clips/{id}/file");
  EXPECT_EQ(keys(clip["responses"]), (std::vector<std::string>{"200", "206", "401", "403", "404", "416", "429"}));
  // Unlike the 401, 403 and 429 from error_response, this answer has no ApiError body and tells
  // what it has to tell in headers.
  EXPECT_FALSE(clip["responses"]["416"].contains("content"));
  EXPECT_TRUE(clip["responses"]["416"].contains("headers"));
  // The path's own parameter comes first and the extra one after it, the order in which
  // build_operation appends them.
  EXPECT_EQ(clip["parameters"][0]["name"], "id");
  EXPECT_EQ(clip["parameters"][1]["name"], "Range");
  EXPECT_EQ(clip["parameters"][1]["in"], "header");
  EXPECT_EQ(text(op("get", "/status")["responses"]["401"]["content"]),
            R"j({"application/json":{"schema":{"$ref":"#/components/schemas/ApiError"}}})j");
}

// The lookup takes the method in upper case and the bare template. A lower-case method, a trailing
// slash or the "/api/v1" prefix finds nothing, and that comes back as an empty list rather than a
// failure.
TEST_F(OpenApiDocumentTest, ExtraParametersMatchMethodAndPathExactly) {
  struct Case {
    std::string method, path;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"PUT", "/designs/{id}", {"base_updated_at"}},
      {"GET", "/designs/{id}", {}},
      {"put", "/designs/{id}", {}},
      {"PUT", "/designs/{id}/", {}},
      {"PUT", "/api/v1/designs/{id}", {}},
      {"GET", "/studio/engine/still", {"kind", "key", "value", "w", "fresh"}},
      {"GET", "/studio/engine/screens/{id}/still", {"window", "w", "fresh"}},
      {"GET", "/clips/{id}/captions.srt", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const auto& p : operation_extra_parameters(c.method, c.path)) names.push_back(p["name"]);
    EXPECT_EQ(names, c.names) << c.method << " " << c.path;
  }
  EXPECT_EQ(text(still_width_parameter()),
            R"j({"description":"Requested thumbnail width in pixels (default 240, max 320).","in":"query","name":"w",)j"
            R"j("required":false,"schema":{"default":240,"maximum":320,"minimum":1,"type":"integer"}})j");
  EXPECT_EQ(text(operation_extra_parameters("GET", "/labels")[0]["schema"]),
            R"j({"default":0,"maximum":840,"minimum":-720,"type":"integer"})j");
  EXPECT_EQ(text(operation_extra_parameters("GET", "/store/catalog")[0]["schema"]), R"j({"default":false,"type":"boolean"})j");
  // Index 0 is the first extra parameter, as this function doesn't return the path's {channel}; in
  // the finished document {channel} would come before it.
  EXPECT_FALSE(operation_extra_parameters("DELETE", "/studio/engine/channels/{channel}")[0]["schema"].contains("default"));
}

TEST_F(OpenApiDocumentTest, TopLevelFrame) {
  // The full list is compared, so a new top-level member fails this test until it is added here.
  EXPECT_EQ(keys(*doc_), (std::vector<std::string>{"components", "info", "jsonSchemaDialect", "openapi", "paths", "servers"}));
  EXPECT_EQ((*doc_)["openapi"], "3.1.0");
  EXPECT_EQ(text((*doc_)["servers"]), R"j([{"description":"Local Corvalith daemon (loopback default)","url":"http://127.0.0.1:47820"}])j");
  EXPECT_EQ(keys((*doc_)["components"]), (std::vector<std::string>{"schemas", "securitySchemes"}));
}

}  // namespace
}  // namespace corvalith::server::spec
