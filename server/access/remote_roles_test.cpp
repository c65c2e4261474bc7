/*
 * Pins the role decisions with tables of cases. The functions called here take no engine: the
 * settings and rule checks get their current state as parsed JSON, while routes and frames go in
 * as plain text. Each loop prints the failing input beside the result, so a broken row can be
 * found without a debugger. Changing a route table or a frame type means checking the rows here.
 */
#include "server/access/remote_roles.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A text that does
// not parse is reported, and the test goes on with a null value.
json::Value parse(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

TEST(RemoteRoleTest, EachRoleReachesOnlyItsRows) {
  struct Case {
    RemoteRole role;
    std::string_view method;
    std::string_view path;
    bool allowed;
  };
  constexpr auto O = RemoteRole::Owner;
  constexpr auto M = RemoteRole::Mod;
  // HEAD, OPTIONS and PATCH fail before a table is read, as they are not among the four checked
  // methods. "/chat/" fails because the part after its last slash is an empty segment. In "%2F"
  // the digits give 2 * 16 + 15 = 47, the code of "/", which no segment may escape. PUT on
  // "/golive/destinations" passes since only POST is listed for that exact path, while
  // "/golive/destinations/abc" meets a row with "*" for both method and last segment.
  constexpr Case cases[] = {
      {M, "POST", "/mod/ban", true},         {M, "GET", "/viewers/twitch/42/note", true},
      {M, "GET", "/events", false},          {M, "POST", "/chat/send", false},
      {M, "GET", "/settings", false},        {M, "PATCH", "/status", false},
      {O, "HEAD", "/status", false},         {O, "OPTIONS", "/status", false},
      {O, "GET", "/chat/", false},           {O, "GET", "/a/../b", false},
      {O, "GET", "/pro/history", true},      {O, "PUT", "/pro/bot/enabled", true},
      {O, "PUT", "/pro/history/email", false}, {O, "GET", "/pro/cloud", false},
      {O, "GET", "/session", true},          {O, "GET", "/tips", true},
      {O, "PUT", "/tips", false},            {O, "GET", "/live", false},
      {O, "GET", "/studio/engine", false},   {O, "GET", "/clips", false},
      {O, "PUT", "/golive/destinations", true}, {O, "POST", "/golive/destinations", false},
      {O, "GET", "/golive/destinations/abc", false},
      // PC-only whatever the spelling: escapes, doubled slashes and case.
      {O, "GET", "/studio/engine%2Fscenes", false}, {O, "GET", "/studio//engine", false},
      {O, "get", "/status", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(remote_role_allows(c.role, c.method, c.path), c.allowed) << c.method << " " << c.path;
  }
  // The wording is compared in full, so a new text in role_refusal has to be changed here too.
  EXPECT_EQ(role_refusal(M).message, "Mods can't do that from here.");
  EXPECT_EQ(role_refusal(O).hint, "Accounts, secrets, Pro, export and import stay on the PC itself.");
}

TEST(RemoteRoleTest, FramesForEachRole) {
  struct Case {
    std::string_view role;
    std::string_view frame;
    bool allowed;
  };
  // The account frame is refused to both roles, although "queue", a type the filter does not name,
  // reaches the owner. "Owner" with a capital is no role and gets nothing, not even that queue
  // frame.
  constexpr Case cases[] = {
      {"mod", R"({"type":"event","data":{"kind":{"type":"follow"}}})", false},
      {"mod", R"({"type":"event","data":{"kind":{"type":"chat_message"}}})", true},
      {"mod", R"({"type":"notice","data":{"key":"panic"}})", true},
      {"mod", R"({"type":"notice","data":{"key":"mic"}})", false},
      {"mod", R"({"type":"held"})", true},
      {"mod", R"({"type":"account"})", false},
      {"owner", R"({"type":"account"})", false},
      {"owner", R"({"type":"queue"})", true},
      {"owner", "not json", true},
      {"mod", "not json", false},
      {"Owner", R"({"type":"queue"})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_allowed_for_role(c.role, c.frame), c.allowed) << c.role << " " << c.frame;
}

TEST(RemoteRoleTest, CustomCodeChangesAreTold) {
  // Its fingerprint for "v1" is [true, "<b>x</b>", [{"k":1}]]. The name and field_values are there
  // to show that they stay out of the comparison.
  const auto stored = parse(R"({"id":"r1","variations":[{"id":"v1","name":"Gold","custom_enabled":true,
      "html":"<b>x</b>","fields":[{"k":1}],"field_values":{"a":1}}]})");
  struct Case {
    std::string_view body;
    bool changed;
  };
  // The three rows that change "v1" each alter one part of the fingerprint: the html, the flag,
  // then the fields. Setting the flag to false also counts, since the parts are compared for
  // equality and not for what they turn on.
  constexpr Case cases[] = {
      // Name, sound and field values may change; removing custom code is no change.
      {R"({"variations":[{"id":"v1","name":"Silver","custom_enabled":true,"html":"<b>x</b>","fields":[{"k":1}],
          "field_values":{"a":2}}]})", false},
      {R"({"variations":[]})", false},
      {R"({"variations":[{"id":"v1","custom_enabled":true,"html":"<i>x</i>","fields":[{"k":1}]}]})", true},
      {R"({"variations":[{"id":"v1","custom_enabled":false,"html":"<b>x</b>","fields":[{"k":1}]}]})", true},
      {R"({"variations":[{"id":"v1","custom_enabled":true,"html":"<b>x</b>","fields":[]}]})", true},
      // A new variation without custom code, and with html null: none; fields null is a change.
      {R"({"variations":[{"id":"v1","custom_enabled":true,"html":"<b>x</b>","fields":[{"k":1}]},{"id":"v2","html":null}]})", false},
      {R"({"variations":[{"id":"v1","custom_enabled":true,"html":"<b>x</b>","fields":[{"k":1}]},{"id":"v2","fields":null}]})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(custom_code_differs(stored, parse(c.body)), c.changed) << c.body;
  // With no stored rule the comparison is with [false, "", []], so the html alone makes a
  // difference. The variation has no id and is still checked.
  EXPECT_TRUE(custom_code_differs(std::nullopt, parse(R"({"variations":[{"html":"<b>x</b>"}]})")))
      << "a new rule with custom code";
  EXPECT_FALSE(custom_code_differs(std::nullopt, parse(R"({"variations":[{"id":"a","name":"x"}]})")));
}

TEST(RemoteRoleTest, SettingsPatchesThatStayOnThePc) {
  const auto current = parse(R"({"lan_access":false,"api_keys_over_lan":false,"crash_reports":"ask"})");
  // The key is present but carries its current value, so nothing is touched. The unrelated "theme"
  // key below is not looked at.
  EXPECT_FALSE(patch_touches_lan(current, parse(R"({"lan_access":false})")));
  EXPECT_TRUE(patch_touches_lan(current, parse(R"({"lan_access":true})")));
  EXPECT_TRUE(patch_touches_lan(current, parse(R"({"api_keys_over_lan":true})")));
  EXPECT_FALSE(patch_touches_lan(current, parse(R"({"theme":"dark"})")));

  struct Case {
    std::string_view patch;
    bool turns_on;
  };
  // The match is on the exact string: "Always" differs in case, and the boolean true is not a
  // string at all. Both answer false.
  constexpr Case cases[] = {{R"({"crash_reports":"always"})", true}, {R"({"crash_reports":"never"})", false},
                            {R"({"crash_reports":"Always"})", false}, {R"({"crash_reports":true})", false},
                            {R"({})", false}};
  for (const auto& c : cases) EXPECT_EQ(patch_turns_on_crash_reports(current, parse(c.patch)), c.turns_on) << c.patch;
  // The same patch that answers true against "ask" answers false here, because the setting is
  // already on.
  EXPECT_FALSE(patch_turns_on_crash_reports(parse(R"({"crash_reports":"always"})"), parse(R"({"crash_reports":"always"})")));
}

}  // namespace
}  // namespace corvalith::server
