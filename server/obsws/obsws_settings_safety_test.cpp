/*
 * Table-driven tests of the settings guards: first the refusals, then masking in whole texts, in
 * nested values, by name, in one query piece and in one member. Most rows pair an input with its
 * exact expected result and print the input on failure, so a broken row can be found without a
 * debugger. The tests share only the parse helper and the two refusal sentences, and can run in
 * any order.
 */
#include "server/obsws/obsws_settings_safety.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

// Takes the value without checking for a parse error first, so the literals in the tables must be
// valid JSON.
json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// Repeated here because the originals sit in an unnamed namespace of the source file; a change of
// wording there has to be made here as well.
constexpr std::string_view kFile = "file: addresses aren't allowed in a source's settings from obs-websocket.";
constexpr std::string_view kReadFile = "Reading a text source from a file isn't allowed from obs-websocket.";

TEST(ObswsSettingsSafety, FileAddressesAndReadingFromFilesAreRefusedAnywhereInTheSettings) {
  struct Case { std::string_view settings, refusal; };
  // The rows cover leading whitespace (an em space too), upper case, a bare string at the top
  // level, words that merely contain or resemble "file:", a flag of the wrong type, and nesting.
  // The last row fixes the precedence: the flag is reported although "a" holds a file address.
  const Case cases[] = {
      {R"({"url":"  FILE:///etc/passwd"})", kFile},
      {R"({"url":"\u2003file:/x"})", kFile},
      {R"("file:")", kFile},
      {R"({"url":"profile:x","other":"files:y"})", ""},
      {R"({"read_from_file":true})", kReadFile},
      {R"({"read_from_file":false,"text":"hi"})", ""},
      {R"({"read_from_file":"true"})", ""},
      {R"({"a":[{"deep":"file:/home/me/secret.txt"}]})", kFile},
      {R"({"a":"file:/x","read_from_file":true})", kReadFile},
  };
  for (const auto& c : cases) {
    // value_or turns an accepted result into text, so accepted and refused rows go through one
    // comparison.
    EXPECT_EQ(check_settings_safety(parse(c.settings)).value_or(""), c.refusal) << c.settings;
  }
}

TEST(ObswsSettingsSafety, SecretsInTextsAreReplaced) {
  struct Case { std::string_view in, out; };
  // The unchanged rows matter as much as the masked ones: an "@" in a path, a query name without a
  // value and an RTMP address with a single path part must come back as they went in.
  const Case cases[] = {
      {"https://user:p@ss@host.example/path", "https://host.example/path"},
      {"https://host.example/a@b", "https://host.example/a@b"},
      {"https://h.example/x?plain=1&stream_key=abc&token", "https://h.example/x?plain=1&stream_key=***&token"},
      {"https://h.example/o/SECRET/more?x=1", "https://h.example/o/***/more?x=1"},
      {"https://h.example/join/", "https://h.example/join/***"},
      {"rtmp://live.example/app/live_123", "rtmp://live.example/app/***"},
      {"rtmp://live.example/live_123", "rtmp://live.example/live_123"},
      {"RTMP://live.example/app/live_123", "RTMP://live.example/app/live_123"},
      {"plain words", "plain words"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_setting_text(c.in), c.out) << c.in;
}

TEST(ObswsSettingsSafety, SecretNamedMembersAreHiddenAndOthersWalked) {
  // "keys" holds the word "key", yet its array is walked and its numbers stay, while the number
  // under "Authorization" turns into the string "***".
  const auto in = parse(R"({"stream_key":"abc","server":"rtmp://live.example/app/k","auth":{"password":"p","user":"me"},)"
                        R"("token":null,"Authorization":5,"keys":[1,2],"width":3})");
  EXPECT_EQ(redact_json_value(in), parse(R"({"stream_key":"***","server":"rtmp://live.example/app/***",)"
                                       R"("auth":{"password":"***","user":"me"},"token":"***","Authorization":"***",)"
                                       R"("keys":[1,2],"width":3})"));
  const auto plain = parse(R"({"width":3,"list":[true,null,1.5]})");
  EXPECT_EQ(redact_json_value(plain), plain);
}

TEST(ObswsSettingsSafety, SensitiveNamesAreFoundAsSubstringsFoldingAsciiOnly) {
  // The words may sit anywhere in the name: "Authorization" matches through "auth", "monkey" and
  // "keyframes" through "key".
  for (std::string_view name : {"PASSWORD", "stream_key", "access_token", "Authorization", "client_secret",
                                "api_credentials", "monkey", "keyframes", "x-Bearer", "PassWd"}) {
    EXPECT_TRUE(is_sensitive_key(name)) << name;
  }
  // "TOKEN" with a Cyrillic capital O: only ASCII letters fold.
  for (std::string_view name : {"url", "server", "name", "", "T\xd0\x9eKEN", "k e y"}) {
    EXPECT_FALSE(is_sensitive_key(name)) << name;
  }
}

TEST(ObswsSettingsSafety, AQueryPieceLosesOnlyTheValueOfASensitiveName) {
  struct Case { std::string_view in, out; };
  // The split is at the first "=", so all of "a=b" goes in "token=a=b", and "=token" has an empty
  // name, which isn't sensitive.
  const Case cases[] = {
      {"token=abc", "token=***"},  {"token=a=b", "token=***"}, {"page=2", "page=2"},
      {"token", "token"},          {"=token", "=token"},       {"", ""},
      {"Api_Key=", "Api_Key=***"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_query_pair(c.in), c.out) << c.in;
  // Four pieces keep their three separators.
  EXPECT_EQ(redact_setting_text("https://h.example/p?a=1&auth=x&&bare"), "https://h.example/p?a=1&auth=***&&bare");
}

TEST(ObswsSettingsSafety, AMemberIsMaskedOnlyWhenItIsAScalarUnderASensitiveName) {
  struct Case { std::string_view name, value, want; };
  // Value and expectation are JSON texts, so that a masked number, null or false is seen to become
  // a string.
  const Case cases[] = {
      {"password", R"("hunter2")", R"("***")"},
      {"key", "42", R"("***")"},
      {"token", "null", R"("***")"},
      {"secret", "false", R"("***")"},
      {"auth", R"({"user":"me"})", R"({"user":"me"})"},
      {"keys", R"(["rtmp://a.example/app/k"])", R"(["rtmp://a.example/app/***"])"},
      {"name", R"("Camera")", R"("Camera")"},
      {"url", R"("https://u:p@h.example/x")", R"("https://h.example/x")"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_object_member(c.name, parse(c.value)), parse(c.want)) << c.name;
}

}  // namespace
}  // namespace corvalith::server
