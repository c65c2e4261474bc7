/*
 * Checks the API key helpers against exact texts and limits, including the JSON names of the
 * scopes.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/access/api_key_names.hpp"

namespace corvalith::core {
namespace {

TEST(ApiKeyNames, Names) {
  EXPECT_EQ(check_api_key_name("  My tool  "), "My tool");
  EXPECT_EQ(check_api_key_name("\tx\t"), "x");
  EXPECT_EQ(check_api_key_name(std::string(60, 'a')), std::string(60, 'a'));
  // These 61 control characters break two rules at once, which pins down that length is reported
  // first.
  EXPECT_EQ(to_text(check_api_key_name(std::string(61, '\x01')).error()), "API key name must be 60 characters or fewer.");
  EXPECT_EQ(to_text(check_api_key_name("   ").error()), "API key name cannot be empty.");
  EXPECT_EQ(to_text(check_api_key_name("a\tb").error()), "API key name cannot contain control characters.");
  // The bytes C2 85 are U+0085 in UTF-8, a control character outside ASCII. The literal is split
  // so that "b" isn't read as part of the hex escape.
  EXPECT_EQ(to_text(check_api_key_name("a\xC2\x85" "b").error()), "API key name cannot contain control characters.");
}

TEST(ApiKeyNames, ScopesAndPreview) {
  using S = ApiKeyScope;
  const S asked[] = {S::Settings, S::Chat, S::Settings, S::ReadOnly};
  EXPECT_EQ(normalize_api_key_scopes(asked).value(), (std::vector<S>{S::ReadOnly, S::Chat, S::Settings}));
  EXPECT_EQ(to_text(normalize_api_key_scopes({}).error()), "Pick at least one scope for the API key.");
  EXPECT_EQ(json::to_text(std::vector<S>{S::StudioControl, S::GoLive}), R"(["studio_control","go_live"])");
  // Scope names must match in case: "CHAT" is not "chat".
  EXPECT_FALSE(json::from_text<S>(R"("CHAT")"));
  EXPECT_EQ(api_key_preview("cvk_0123456789abcdef0123"), "cvk_0123456789a...");
  EXPECT_EQ(api_key_preview("short"), "short...");
}

}  // namespace
}  // namespace corvalith::core
