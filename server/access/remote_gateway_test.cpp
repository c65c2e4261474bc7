/*
 * Checks the two free helpers of the gateway, the range clamp and the error reply, without a
 * router or an engine. Both return plain values, so each case compares the exact text.
 */
#include "server/access/remote_gateway.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

TEST(RemoteGatewayTest, MediaRangesAreHeldTo4MiB) {
  struct Case {
    std::string_view sent;
    std::string_view relayed;
  };
  // Values the clamp cannot read, several ranges and a backward range come back as sent. The
  // padded " bytes= 7 - " is rewritten without spaces and ends at 7 + 4194303.
  constexpr Case cases[] = {
      {"bytes=0-", "bytes=0-4194303"},        {"bytes=100-199", "bytes=100-199"},
      {"bytes=0-9999999", "bytes=0-4194303"}, {"bytes=5000000-", "bytes=5000000-9194303"},
      {"bytes=-9999999", "bytes=-4194304"},   {"bytes=-100", "bytes=-100"},
      {"bytes=0-10,20-30", "bytes=0-10,20-30"}, {"items=0-5", "items=0-5"},
      {"bytes=abc-5", "bytes=abc-5"},         {" bytes= 7 - ", "bytes=7-4194310"},
      {"bytes=18446744073709551615-", "bytes=18446744073709551615-18446744073709551615"},
      {"bytes=9-1", "bytes=9-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_media_range(c.sent), c.relayed) << c.sent;
}

TEST(RemoteGatewayTest, ErrorRepliesNameCodeHintMessageInOrder) {
  RemoteReply r = remote_error_reply(api_error(403, "not_allowed_for_role", "Unknown device role."));
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.headers, (HeaderPairs{{"content-type", "application/json"}}));
  // Compared as text, so the order of the keys is fixed too.
  EXPECT_EQ(r.body, R"({"error":{"code":"not_allowed_for_role","hint":null,"message":"Unknown device role."}})");
}

}  // namespace
}  // namespace corvalith::server
