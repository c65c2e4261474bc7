/*
 * Checks the three layers of the key decision from the bottom up: splitting a path into segments,
 * matching a glob against them, and the full answer for scopes, method and path. The first two
 * call the helpers of route_globs directly, so a failure there explains failures in the last. The
 * cases in the last test fix the order of the tables as much as their rows.
 */
#include "server/access/key_scopes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "server/access/route_globs.hpp"

namespace corvalith::server {
namespace {

using core::ApiKeyScope;
using S = std::vector<ApiKeyScope>;

TEST(ApiPathTest, SplitsOnlyWellFormedPaths) {
  struct Case {
    std::string path;
    bool ok;
  };
  // Both sides of each limit are listed: a segment of 200 characters passes and one of 201 does
  // not. Encoded spaces and UTF-8 bytes pass, while encoded slashes, dots, backslashes and control
  // characters fail, as do raw bytes above ASCII. Three dots are an ordinary name; one or two are
  // not.
  const Case cases[] = {
      {"/chat", true}, {"/viewers/twitch/a%20b", true}, {"/x/%C3%A9", true}, {"/x/...", true},
      {"/x/" + std::string(200, 'a'), true}, {"/x/" + std::string(201, 'a'), false},
      {"/chat/", false}, {"//chat", false}, {"/chat?x=1", false}, {"/a/./b", false}, {"/a/../b", false},
      {"/", false}, {"", false}, {"chat", false}, {"/x/%2F", false}, {"/x/%2e", false}, {"/x/%5C", false},
      {"/x/%7F", false}, {"/x/%1F", false}, {"/x/%zz", false}, {"/x/%4", false}, {"/x/a b", false},
      {"/x/{id}", false}, {"/x/\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(split_api_path(c.path).has_value(), c.ok) << c.path;

  // Built from segments of at most 150 characters, so only the total length is tested. The sizes
  // run 151, 302, 453, and the last round adds a slash and 58 letters to reach 512.
  std::string long_path;
  while (long_path.size() < 512) long_path += "/" + std::string(std::min<std::size_t>(150, 511 - long_path.size()), 'a');
  ASSERT_EQ(long_path.size(), 512u);
  EXPECT_TRUE(split_api_path(long_path)) << "512 bytes go on to the lists";
  EXPECT_FALSE(split_api_path(long_path + "a")) << "513 bytes do not";
}

TEST(ApiPathTest, GlobsMatchWholeSegments) {
  struct Case {
    std::string_view glob;
    std::string_view path;
    bool match;
  };
  // ** is a wildcard only at the end of a glob and * only as a whole segment; elsewhere both are
  // plain text, so /a/x* does not match /a/xy.
  constexpr Case cases[] = {
      {"/viewers/*/*", "/viewers/twitch/42", true},   {"/viewers/*/*", "/viewers/twitch", false},
      {"/viewers/*/*", "/viewers/twitch/42/note", false}, {"/diagnostics/**", "/diagnostics", false},
      {"/diagnostics/**", "/diagnostics/a/b", true},  {"/chat", "/Chat", false},
      {"/a/**/b", "/a/**/b", true},                   {"/a/**/b", "/a/x/b", false},
      {"/a/x*", "/a/xy", false},
  };
  for (const auto& c : cases) {
    auto segments = split_api_path(c.path);
    // Stops the test before the dereference below if a path does not split.
    ASSERT_TRUE(segments) << c.path;
    EXPECT_EQ(match_path_glob(c.glob, *segments), c.match) << c.glob << " " << c.path;
  }
}

TEST(KeyScopeTest, DenyOutranksAlwaysAndAllowLists) {
  struct Case {
    S scopes;
    std::string_view method;
    std::string_view path;
    bool allowed;
  };
  // The pairs matter most: /designs/abc against /designs/import shows a closed route beating a
  // wildcard, and PUT against POST on /golive/destinations shows that a row can close one method.
  const Case cases[] = {
      {{}, "GET", "/status", false},
      {{ApiKeyScope::ReadOnly}, "GET", "/status", true},
      {{ApiKeyScope::ReadOnly}, "GET", "/asyncapi.json", true},
      {{ApiKeyScope::ReadOnly}, "GET", "/designs/abc", true},
      {{ApiKeyScope::ReadOnly}, "GET", "/designs/import", false},
      {{ApiKeyScope::ReadOnly}, "POST", "/chat/send", false},
      {{ApiKeyScope::ReadOnly}, "HEAD", "/status", false},
      {{ApiKeyScope::ReadOnly}, "get", "/status", false},
      {{ApiKeyScope::Chat}, "POST", "/chat/send", true},
      {{ApiKeyScope::GoLive}, "PUT", "/golive/destinations", true},
      {{ApiKeyScope::GoLive}, "POST", "/golive/destinations", false},
      {{ApiKeyScope::GoLive}, "DELETE", "/golive/destinations/abc", false},
      {{ApiKeyScope::Settings}, "GET", "/updates", true},
      {{ApiKeyScope::Settings}, "GET", "/updates/abc", false},
      {{ApiKeyScope::Settings}, "GET", "/live", false},
      {{ApiKeyScope::Alerts}, "GET", "/live", true},
      {{ApiKeyScope::StudioControl}, "POST", "/studio/engine/scenes/Intro/current", true},
      {{ApiKeyScope::ReadOnly}, "POST", "/studio/engine/scenes/Intro/current", false},
      {{ApiKeyScope::ReadOnly, ApiKeyScope::Chat, ApiKeyScope::Alerts, ApiKeyScope::StudioControl,
        ApiKeyScope::GoLive, ApiKeyScope::Settings},
       "GET", "/api-keys", false},
      {{ApiKeyScope::ReadOnly}, "GET", "/chat/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_key_scope(c.scopes, c.method, c.path), c.allowed) << c.method << " " << c.path;
  }
}

}  // namespace
}  // namespace corvalith::server
