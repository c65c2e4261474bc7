// Tests only: checks recorded request and reply bodies against the named
// component schemas of an API document, with ajv (schema_check.js).
//
//   auto doc = testing::served_openapi(base_url, session_token);  // or any file holding the document
//   EXPECT_TRUE(testing::body_matches_schema(doc, "StatusResponse", body_text));
//   auto verdicts = testing::check_bodies(doc, {{"PollSpec", R"({"question":"?"})"}});  // "ok" / "invalid ..."
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "server/testing/peers.hpp"

namespace corvalith::server::testing {

// Where the document is read from: a URL with the token to send, or a file.
struct SchemaSource {
  std::string location;
  std::string token;
};

inline SchemaSource served_openapi(const std::string& base_url, const std::string& token) {
  return {base_url + "/api/v1/openapi.json", token};
}

// One verdict per case, in order: "ok", "invalid <why>" or "error <why>".
inline std::vector<std::string> check_bodies(const SchemaSource& source,
                                             const std::vector<std::pair<std::string, std::string>>& cases) {
  const std::string modules = node_modules();
  if (modules.empty()) return std::vector<std::string>(cases.size(), "error no npm peers");
  static int serial = 0;
  const auto file = std::filesystem::temp_directory_path() /
                    ("corvalith-schema-cases-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".json");
  {
    std::ofstream out(file);
    out << "[";
    for (std::size_t i = 0; i < cases.size(); ++i) {
      out << (i ? "," : "") << "{\"schema\":\"" << cases[i].first << "\",\"body\":" << cases[i].second << "}";
    }
    out << "]";
  }
  const auto r = run_command("CORVALITH_TOKEN='" + source.token + "' NODE_PATH='" + modules + "' node '" +
                             node_script("schema_check.js") + "' '" + source.location + "' '" + file.string() + "'");
  std::filesystem::remove(file);
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() != cases.size()) return std::vector<std::string>(cases.size(), "error " + r.output);
  return lines;
}

inline ::testing::AssertionResult body_matches_schema(const SchemaSource& source, const std::string& schema,
                                                      const std::string& body) {
  const auto verdict = check_bodies(source, {{schema, body}}).front();
  if (verdict == "ok") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << schema << ": " << verdict << "\n  body: " << body;
}

}  // namespace corvalith::server::testing
