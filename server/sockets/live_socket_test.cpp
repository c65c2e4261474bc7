/*
 * Tests the parts of the live socket that need no connection: reading query parameters, the replay
 * point and the credential from a request, and the order of the opening frames. Frames are
 * compared as exact text, so a change in member order or version number shows up here.
 */
#include "server/sockets/live_socket.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

TEST(LiveSocketTest, QueryParametersAreReadRaw) {
  EXPECT_EQ(raw_query_param("key=a%20b&key=c", "key"), "a%20b");
  EXPECT_EQ(raw_query_param("x=1&test", "test"), "");
  EXPECT_EQ(raw_query_param("test=0", "test"), "0");
  // Names are matched by case, and a missing name is told apart from an empty value.
  EXPECT_EQ(raw_query_param("Key=1", "key"), std::nullopt);
  EXPECT_EQ(raw_query_param(std::nullopt, "key"), std::nullopt);

  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> since;
  };
  // The last number is 2 to the power of 64, one more than the type can hold; it must be refused,
  // not wrapped to 0.
  constexpr Case cases[] = {{"12", 12}, {"+12", 12}, {"", std::nullopt}, {"+", std::nullopt}, {"-1", std::nullopt},
                            {"1a", std::nullopt}, {"18446744073709551616", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_since(c.text), c.since) << c.text;
}

TEST(LiveSocketTest, TheBearerHeaderWinsOverTheQuery) {
  Request r;
  r.target = "/api/v1/live?key=from-query&session=s";
  EXPECT_EQ(live_credential(r), "from-query");
  // The extra blank after the scheme and the one at the end are trimmed from the credential.
  r.headers.add("Authorization", "Bearer  from-header ");
  EXPECT_EQ(live_credential(r), "from-header");
  r.headers.set("Authorization", "bearer from-header");
  EXPECT_EQ(live_credential(r), "from-query") << "the scheme word is case-sensitive";
}

TEST(LiveSocketTest, OpeningBatch) {
  auto frame = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
  auto texts = [](const std::vector<engine::FrameText>& batch) {
    std::vector<std::string> out;
    for (const auto& f : batch) out.push_back(*f);
    return out;
  };
  const engine::ReplaySince ring{{frame("r5"), frame("r6")}, false};
  EXPECT_EQ(texts(live_opening_batch(std::nullopt, 6, {}, {})),
            std::vector<std::string>{R"({"data":{"seq":6},"type":"hello","v":1})"});
  // Hello says 4, the client's own point, although the counter is at 6, and the documents come
  // before the replay.
  EXPECT_EQ(texts(live_opening_batch(4, 6, ring, std::vector{frame("status")})),
            (std::vector<std::string>{R"({"data":{"seq":4},"type":"hello","v":1})", "status", "r5", "r6"}));
  EXPECT_EQ(texts(live_opening_batch(7, 6, {}, {})),
            (std::vector<std::string>{R"({"data":{"seq":7},"type":"hello","v":1})",
                                      R"({"data":{"missed":0},"type":"resync","v":1})"}));
  // A gap adds the resync frame but does not suppress the frame that the ring still has.
  const engine::ReplaySince gap{{frame("r9")}, true};
  EXPECT_EQ(texts(live_opening_batch(1, 9, gap, {})),
            (std::vector<std::string>{R"({"data":{"seq":1},"type":"hello","v":1})",
                                      R"({"data":{"missed":0},"type":"resync","v":1})", "r9"}));
}

}  // namespace
}  // namespace corvalith::server
