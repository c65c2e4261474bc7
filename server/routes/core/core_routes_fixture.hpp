// Tests only: the core routes' test fixture, the real server at 127.0.0.1 and
// its engine on a real SQLite file, called with curl.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/choice/variation_choice.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "server/engine_access.hpp"
#include "server/testing/peers.hpp"
#include "server/start/server_fixture.hpp"
#include "store/tables/access/api_keys.hpp"
#include "server/server_shared.hpp"

namespace corvalith::server {

using testing::run_command;

// A status of 0 means no HTTP answer was read. The body stays null when the text isn't JSON, as
// with an empty 204, while the text is kept for failure messages.
struct Answer {
  int status = 0;
  json::Value body;
  std::string text;
};

// Nothing is special to the shell inside single quotes but the quote itself, so each one closes
// the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A rule's JSON with one default look, its custom code as given.
inline std::string rule_text(std::string id, std::vector<std::string> kinds, std::string html = "") {
  core::AlertRule rule;
  rule.id = std::move(id);
  rule.name = "Follows";
  rule.enabled = true;
  rule.kinds = std::move(kinds);
  core::Variation look = core::default_variation("v1", "Hi");
  look.custom_enabled = !html.empty();
  look.html = std::move(html);
  rule.variations = {look};
  return json::to_text(rule);
}

class CoreRoutesTest : public testing::ServerTest {
 protected:
  // A request with the page's session token, or with `bearer` in its place
  // ("-": none at all, as a browser that has not paired yet).
  Answer call(const std::string& method, const std::string& path, const std::string& body = "",
              const std::string& bearer = "") {
    // The status is written after the body on a line of its own, so one output carries both.
    std::string cmd = "curl -s -S --max-time 30 -o - -w '\\n%{http_code}' -X " + method;
    if (bearer != "-") {
      cmd += " -H " + shell_quoted("Authorization: Bearer " + (bearer.empty() ? server_.shared->sessions.token() : bearer));
    }
    if (!body.empty()) cmd += " -H 'Content-Type: application/json' --data-binary " + shell_quoted(body);
    cmd += " " + shell_quoted(base_ + "/api/v1" + path);
    const auto out = run_command(cmd).output;
    Answer a;
    // Searches from the end because the body may hold line breaks itself: in "a\nb\n200" only the
    // last one parts the body "a\nb" from the status 200.
    const auto nl = out.rfind('\n');
    if (nl == std::string::npos) return a;
    a.status = std::atoi(out.c_str() + nl + 1);
    a.text = out.substr(0, nl);
    if (auto v = json::parse_value(a.text)) a.body = std::move(*v);
    return a;
  }
  int page_status(const std::string& path) {
    return std::atoi(run_command("curl -s -o /dev/null -w '%{http_code}' --max-time 30 " + shell_quoted(base_ + path)).output.c_str());
  }
  static std::string message(const Answer& a) {
    // Success answers have no "error" member and give an empty string, so a comparison fails
    // cleanly instead of the lookup going wrong.
    return a.body.contains("error") ? a.body["error"]["message"].get<std::string>() : std::string();
  }
  static std::string code(const Answer& a) {
    return a.body.contains("error") ? a.body["error"]["code"].get<std::string>() : std::string();
  }
  std::string api_key(std::vector<core::ApiKeyScope> scopes) {
    // Shared by all tests in the process, so each key's text and record id differ.
    static unsigned n = 0;
    std::string text = "qx_key_" + std::string(56, 'b') + fmt::format("{:08x}", n++);
    auto rec = store::create_api_key(engine_->store(), "k" + std::to_string(n), "k", "qx_key_bbbbbbbb...",
                                     api_key_digest(text), scopes, std::nullopt);
    EXPECT_TRUE(rec);
    return text;
  }
  std::string overlay_path(const json::Value& view) {
    // Keeps the path from "/o/" on, without scheme and host, so it can be appended to the test
    // server's base address.
    const auto url = view["url"].get<std::string>();
    return url.substr(url.find("/o/"));
  }
};


}  // namespace corvalith::server
