// The served documents, checked by the validators of their kind, and bodies
// the running server answers, checked by ajv against the served schemas.
#include "server/spec/api_documents.hpp"

#include <gtest/gtest.h>

#include "server/testing/peers.hpp"
#include "server/testing/schema_check.hpp"
#include "server/start/server_fixture.hpp"

namespace corvalith::server {
namespace {

using testing::run_command;

// Checks the server from outside, through curl and Node programs, with the fixture's session and
// base address.
class ApiDocumentsTest : public testing::ServerTest {
 protected:
  std::string curl(const std::string& args) {
    // The arguments reach the shell as they are, so callers quote their own JSON bodies.
    return run_command("curl -s -S --max-time 5 -H 'Authorization: Bearer " + session() + "' " + args).output;
  }
  // Hands the document's address to a Node script and returns what it printed; the callers take
  // exactly "ok" and a line break as a pass. Token and module path go in through the environment.
  std::string check_document(const std::string& kind, const std::string& name) {
    const std::string modules = testing::node_modules();
    // This text isn't "ok", so a machine without the npm packages fails the test instead of
    // skipping it.
    if (modules.empty()) return "no npm peers";
    return run_command("CORVALITH_TOKEN='" + session() + "' NODE_PATH='" + modules + "' node '" +
                       testing::node_script("document_check.js") + "' " + kind + " '" + base_ + "/api/v1/" + name + "'")
        .output;
  }

};

TEST_F(ApiDocumentsTest, BothDocumentsPassTheirValidatorsWithNoWarning) {
  EXPECT_EQ(check_document("openapi", "openapi.json"), "ok\n");
  EXPECT_EQ(check_document("asyncapi", "asyncapi.json"), "ok\n");
  const BuiltDocument& openapi = openapi_document_text();
  const BuiltDocument& asyncapi = asyncapi_document_text();
  // Dividing microseconds by 1000.0 keeps the fraction: 2500 prints as 2.5 ms.
  std::cout << "openapi.json: " << openapi.text.size() << " bytes, built in " << openapi.build_time.count() / 1000.0
            << " ms\nasyncapi.json: " << asyncapi.text.size() << " bytes, built in " << asyncapi.build_time.count() / 1000.0
            << " ms\n";
}

TEST_F(ApiDocumentsTest, ServedBytesAreTheBuiltDocumentEveryTime) {
  // With -i curl prints the headers before the body, so the status is checked at the start and the
  // document at the end.
  const std::string first = curl("-i " + base_ + "/api/v1/openapi.json");
  EXPECT_TRUE(first.starts_with("HTTP/1.1 200")) << first.substr(0, 200);
  EXPECT_NE(first.find("application/json"), std::string::npos);
  EXPECT_TRUE(first.ends_with(openapi_document_text().text));
  EXPECT_EQ(curl(base_ + "/api/v1/asyncapi.json"), asyncapi_document_text().text);
  // Asked a second time to show that a repeated request gets the same bytes.
  EXPECT_EQ(curl(base_ + "/api/v1/asyncapi.json"), asyncapi_document_text().text);
}

// Replies of the routes built today, as the server writes them.
TEST_F(ApiDocumentsTest, RecordedRepliesMatchTheirSchemas) {
  // Created before the listing, so the list has an entry to check.
  const std::string created = curl("-X POST -H 'Content-Type: application/json' --data "
                                   "'{\"name\":\"deck\",\"scopes\":[\"chat\",\"alerts\"]}' " + base_ + "/api/v1/api-keys");
  const std::string listed = curl(base_ + "/api/v1/api-keys");
  // An empty name and no scopes: the reply is expected to be an error body, not a key.
  const std::string refused = curl("-X POST -H 'Content-Type: application/json' --data '{\"name\":\"\",\"scopes\":[]}' " +
                                   base_ + "/api/v1/api-keys");
  const std::string unknown = curl(base_ + "/api/v1/no/such/route");
  // Verdicts come back in the order of these pairs. The last pair is a control: a list checked
  // against the schema of a single created key must be refused, which shows that the check can
  // fail.
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()), {{"ApiKeyCreated", created},
                                                                                        {"ApiKeysView", listed},
                                                                                        {"ApiError", refused},
                                                                                        {"ApiError", unknown},
                                                                                        {"ApiKeyCreated", listed}});
  EXPECT_EQ(verdicts[0], "ok") << created;
  EXPECT_EQ(verdicts[1], "ok") << listed;
  EXPECT_EQ(verdicts[2], "ok") << refused;
  EXPECT_EQ(verdicts[3], "ok") << unknown;
  EXPECT_TRUE(verdicts[4].starts_with("invalid")) << verdicts[4];
}

}  // namespace
}  // namespace corvalith::server
