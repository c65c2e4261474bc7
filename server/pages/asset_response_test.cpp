/*
 * Feeds hand-made asset entries to the response builder and checks that the path picks the cache
 * policy and the MIME text decides whether a content type is sent.
 */
#include <gtest/gtest.h>

#include "server/pages/embedded_assets.hpp"
#include "server/pages/pages.hpp"

namespace corvalith::server {
namespace {

TEST(AssetResponse, HeadersFollowTheRequestedPath) {
  const unsigned char bytes[] = {'x'};
  struct Case {
    std::string_view path;
    std::string_view mime;
    std::string_view cache;
    bool has_type;
  };
  // Only the path below "assets/" gets the year-long cache; the bare "assets" and the one with a
  // backslash don't. A line break in the MIME text costs the content type, since it would start a
  // new header, while a tab is accepted.
  const Case cases[] = {
      {"assets/Account-Bhlzf7E6.js", "text/javascript", "public, max-age=31536000, immutable", true},
      {"designs/catalog.json", "application/json", "no-cache", true},
      {"assets", "text/plain", "no-cache", true},
      {"asset", "text/plain", "no-cache", true},
      {"assets\\a.js", "text/javascript", "no-cache", true},
      {"index.html", "text/html\r\nx-evil: 1", "no-cache", false},
      {"index.html", "text/html;\tcharset=utf-8", "no-cache", true},
  };
  for (const auto& c : cases) {
    const AssetEntry e{c.path, 0, 0, c.mime, {}, bytes};
    const Response r = asset_response(e, c.path);
    // Dropping the content type doesn't fail the request: that row still answers 200 with its
    // body.
    EXPECT_EQ(r.status, 200u) << c.path;
    EXPECT_EQ(std::get<std::string>(r.body), "x");
    EXPECT_EQ(*r.headers.find("cache-control"), c.cache) << c.path;
    EXPECT_EQ(*r.headers.find("x-content-type-options"), "nosniff");
    EXPECT_EQ(*r.headers.find("referrer-policy"), "no-referrer");
    EXPECT_EQ(r.headers.contains("content-type"), c.has_type) << c.mime;
  }
}

}  // namespace
}  // namespace corvalith::server
