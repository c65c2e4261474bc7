/*
 * Checks the configuration decisions with fixed inputs in place of the process environment and the
 * real network interfaces. The Host and Origin tables run each row against two configurations, one
 * without and one with LAN access, so a row shows at once what that switch changes. The remaining
 * tests cover the default configuration, token reading and the cross-origin headers.
 */
#include "server/config.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

Headers with(std::initializer_list<std::pair<std::string, std::string>> fields) {
  Headers h;
  for (const auto& [k, v] : fields) h.add(k, v);
  return h;
}

TEST(ServerConfig, DevelopmentOriginOnlyWhenSetAndNotEmpty) {
  // Answers any variable name with the same value, so these cases do not pin the name that is
  // asked for.
  auto env = [](std::optional<std::string> value) {
    return [value](std::string_view) { return value; };
  };
  EXPECT_TRUE(server_config_default(env(std::nullopt)).allowed_origins.empty());
  EXPECT_TRUE(server_config_default(env("")).allowed_origins.empty());
  // The bytes 0xff and 0xfe never occur in valid UTF-8.
  EXPECT_TRUE(server_config_default(env("\xff\xfe")).allowed_origins.empty());
  const ServerConfig c = server_config_default(env("http://localhost:5173/"));
  // The final slash is still there: the value is stored without being tidied.
  EXPECT_EQ(c.allowed_origins, std::vector<std::string>{"http://localhost:5173/"});
  EXPECT_EQ(c.port, 47820);
  EXPECT_FALSE(c.lan_access);
}

TEST(HostCheck, LoopbackNamesWithTheBoundPortOnly) {
  // The port is deliberately not the default 47820, so the row with 47820 fails if the check uses
  // the default instead of the configured port.
  const ServerConfig local{{}, 47821, false};
  const ServerConfig lan{{}, 47821, true};
  // A fixed list keeps the result independent of the computer that runs the test.
  const LocalAddresses machine = [] { return std::vector<std::string>{"127.0.0.1", "192.168.1.20", "[fe80::1]"}; };
  struct Case {
    std::optional<std::string> host;
    bool local;
    bool lan;
  };
  const Case cases[] = {
      {"127.0.0.1:47821", true, true},
      {"localhost:47821", true, true},
      {"127.0.0.1:47820", false, false},
      {"127.0.0.1", false, false},
      {"LOCALHOST:47821", false, false},
      {"[::1]:47821", false, true},
      {"192.168.1.20:47821", false, true},
      {"[fe80::1]:47821", false, true},
      {"192.168.1.20:47820", false, false},
      {"192.168.1.99:47821", false, false},
      {"evil.example:47821", false, false},  // a rebinding name never passes
      {"127.0.0.1:47821\x7f", false, false},
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    Headers h = c.host ? with({{"Host", *c.host}}) : Headers{};
    EXPECT_EQ(host_allowed(local, h, machine), c.local) << c.host.value_or("(none)");
    EXPECT_EQ(host_allowed(lan, h, machine), c.lan) << c.host.value_or("(none)");
  }
}

TEST(OriginCheck, OwnPagesDevOriginAndWithLanTheRequestsOwnHost) {
  const ServerConfig local{{"https://dev.example:5173"}, 47820, false};
  const ServerConfig lan{{}, 47820, true};
  struct Case {
    std::optional<std::string> origin;
    std::string host;
    bool local;
    bool lan;
  };
  // Whole strings are compared, so "https" for "http" or a "user@" before the address is enough to
  // fail. The LAN address passes only in the row where Host carries the same address. The
  // development origin passes only in the configuration that lists it.
  const Case cases[] = {
      {std::nullopt, "127.0.0.1:47820", true, true},
      {"http://127.0.0.1:47820", "127.0.0.1:47820", true, true},
      {"http://localhost:47820", "127.0.0.1:47820", true, true},
      {"https://localhost:47820", "127.0.0.1:47820", false, false},
      {"https://dev.example:5173", "127.0.0.1:47820", true, false},
      {"http://192.168.1.20:47820", "192.168.1.20:47820", false, true},
      {"http://192.168.1.20:47820", "127.0.0.1:47820", false, false},
      {"http://evil.example", "192.168.1.20:47820", false, false},
      {"http://user@192.168.1.20:47820", "192.168.1.20:47820", false, false},
      {"null\x01", "127.0.0.1:47820", true, true},  // not printable: as without Origin
  };
  for (const auto& c : cases) {
    Headers h = with({{"host", c.host}});
    // Added only when the case has one, so that the first row tests a missing header and not an
    // empty one.
    if (c.origin) h.add("Origin", *c.origin);
    EXPECT_EQ(origin_allowed(local, h), c.local) << c.origin.value_or("(none)");
    EXPECT_EQ(origin_allowed(lan, h), c.lan) << c.origin.value_or("(none)");
  }
}

TEST(QueryToken, FirstNonEmptyPairAsWritten) {
  // The first pair has an empty value and is passed over for the second.
  EXPECT_EQ(read_query_token("key=&key=abc", "key"), "abc");
  EXPECT_EQ(read_query_token("key", "key"), std::nullopt);
  // Neither "%20" nor "+" is decoded, and the second "session" is not reached.
  EXPECT_EQ(read_query_token("a=1&session=x%20y+z&session=2", "session"), "x%20y+z");
  // The name must match up to the "=", so a longer name with the same beginning does not count.
  EXPECT_EQ(read_query_token("sessionx=1", "session"), std::nullopt);
  EXPECT_EQ(read_query_token(std::nullopt, "key"), std::nullopt);
  EXPECT_EQ(read_query_token("k=a=b", "k"), "a=b");
}

TEST(CorsHeaders, ExactlyTheFiveForAnAcceptedOrigin) {
  Headers h;
  apply_cors_headers(h, std::nullopt);
  EXPECT_TRUE(h.all().empty());
  apply_cors_headers(h, std::string("http://a\x7f"));
  // The byte 0x7f is the last one of the origin, yet nothing was set before it was found.
  EXPECT_TRUE(h.all().empty());
  // With this header already there, a count of five afterwards shows that "vary" was replaced and
  // not added a second time.
  h.add("Vary", "Accept");
  apply_cors_headers(h, std::string("http://dev:1"));
  ASSERT_EQ(h.all().size(), 5u);
  EXPECT_EQ(*h.find("access-control-allow-origin"), "http://dev:1");
  EXPECT_EQ(*h.find("access-control-allow-headers"), "authorization, content-type");
  EXPECT_EQ(*h.find("access-control-allow-methods"), "GET, POST, PUT, DELETE");
  EXPECT_EQ(*h.find("access-control-expose-headers"),
            "content-disposition, retry-after, x-ratelimit-limit, x-ratelimit-remaining");
  EXPECT_EQ(*h.find("vary"), "Origin");
}

}  // namespace
}  // namespace corvalith::server
