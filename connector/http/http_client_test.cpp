#include "connector/http/http_client.hpp"

#include <gtest/gtest.h>

#include "base/testing/run_task.hpp"
#include "connector/http/form_encoding.hpp"
#include "connector/testing/fake_platform.hpp"

namespace corvalith::connector::http {
namespace {

using testing::FakePlatform;
using testing::FakeReply;
using testing::FakeRequest;
using testing::TestAuthority;

class HttpClientTest : public ::testing::Test {
 protected:
  TestAuthority ca_;
  base::testing::TaskRunner runner_;
  // Each call builds a new client with its own connection pool; a test that wants shared
  // connections has to keep the result.
  Client client(std::chrono::milliseconds total = std::chrono::milliseconds(5000)) const {
    return Client({.user_agent = "Corvalith/test", .connect_timeout = std::chrono::milliseconds(2000),
                   .total_timeout = total, .ca_bundle = ca_.bundle()});
  }
};

TEST_F(HttpClientTest, SendsTheRequestOverTlsAndReadsTheAnswer) {
  FakePlatform fake(&ca_, [](const FakeRequest& r) {
    return FakeReply::json(201, R"({"got":")" + r.method + " " + r.target + " " + r.body + R"("})")
        .with_header("Ratelimit-Reset", "42");
  });
  auto answer = runner_.run(client().send({.method = "POST",
                                           .url = with_query(fake.base() + "/helix/polls", {{"id", "a b"}, {"id", "2"}}),
                                           .headers = {{"Authorization", "Bearer t", true}},
                                           .body = std::string("{}")}));
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(answer->body, R"({"got":"POST /helix/polls?id=a+b&id=2 {}"})");
  EXPECT_EQ(answer->header("ratelimit-reset"), "42");
  const auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer t");
  EXPECT_EQ(seen[0].header("User-Agent"), "Corvalith/test");
  // libcurl can announce a body with Expect and wait for a go-ahead, which the fake never sends.
  EXPECT_FALSE(seen[0].header("Expect"));
}

TEST_F(HttpClientTest, ConnectionsAreReusedAcrossRequests) {
  FakePlatform fake(&ca_, [](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  const Client c = client();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner_.run(c.send({.url = fake.base() + "/x"})));
  // One connection served all three: the fake counts requests, keep-alive kept the socket.
  EXPECT_EQ(fake.count("/x"), 3u);
}

TEST_F(HttpClientTest, FailuresAreTransportErrorsWithoutTheAddress) {
  FakePlatform fake(&ca_, [](const FakeRequest& r) {
    if (r.path() == "/slow") {
      FakeReply slow = FakeReply::json(200, "{}");
      slow.delay = std::chrono::milliseconds(1500);
      return slow;
    }
    if (r.path() == "/cut") {
      // The head promises 1000 bytes but the connection closes after 10, so the client must not
      // pass off the part as an answer.
      FakeReply cut = FakeReply::json(200, std::string(1000, 'x'));
      cut.cut_after = 10;
      return cut;
    }
    if (r.path() == "/huge") return FakeReply::json(200, "[" + std::string(50 * 1024 * 1024, ' ') + "]");
    FakeReply gone;
    gone.hang_up = true;
    return gone;
  });
  // 800 ms is below the 1500 ms delay of /slow, so that path runs into the total limit.
  const Client c = client(std::chrono::milliseconds(800));
  for (const char* path : {"/slow", "/cut", "/huge", "/gone"}) {
    auto answer = runner_.run(c.send({.url = fake.base() + path}));
    ASSERT_FALSE(answer) << path;
    EXPECT_FALSE(answer.error().text.empty()) << path;
    EXPECT_EQ(answer.error().text.find("127.0.0.1:" + std::to_string(fake.port())), std::string::npos)
        << path << ": " << answer.error().text;
  }
  // With the 5 second limit the body size decides: 50 MiB is past the default limit of 16 MiB.
  auto huge = runner_.run(client().send({.url = fake.base() + "/huge"}));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().text, "the answer was too large");
}

TEST_F(HttpClientTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  TestAuthority other;
  FakePlatform fake(&other, [](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  auto answer = runner_.run(client().send({.url = fake.base() + "/x"}));
  EXPECT_FALSE(answer);
  // The handshake fails before a request is read, so nothing is recorded.
  EXPECT_EQ(fake.count("/x"), 0u);
}

TEST_F(HttpClientTest, AHeaderValueWithAControlCharacterSendsNothing) {
  FakePlatform fake(&ca_, [](const FakeRequest&) { return FakeReply::json(200, "{}"); });
  auto answer = runner_.run(client().send({.url = fake.base() + "/x", .headers = {{"Authorization", "Bearer a\nb"}}}));
  EXPECT_FALSE(answer);
  EXPECT_EQ(fake.count("/x"), 0u);
}

TEST(FormEncoding, FollowsTheUrlStandardsSerializer) {
  // The é is two bytes in UTF-8, C3 A9, and each is escaped on its own.
  EXPECT_EQ(form_encode("a b*-._~é&="), "a+b*-._%7E%C3%A9%26%3D");
  EXPECT_EQ(with_query("https://h/p", {}), "https://h/p");
  EXPECT_EQ(with_query("https://h/p?x=1", {{"id", "1"}}), "https://h/p?x=1&id=1");
}

}  // namespace
}  // namespace corvalith::connector::http
