// The Connect route over the real server: what it answers for each kind of
// platform, in the shapes the API document gives.
#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

#include "engine/bus/next_notice.hpp"
#include "engine/testing/loopback_browser.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

// Gives the engine's environment a YouTube client but no Twitch app and no relay, so one fixture
// yields both the sign-in and the refusals.
class ConnectRouteTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    // These are filled in before the base SetUp runs, so that whatever it starts from env_ already
    // has them.
    env_.youtube_client_id = "client-id";
    env_.youtube_client_secret = "client-secret";
    env_.google.oauth_authorize = "https://accounts.example/o/oauth2/v2/auth";
    CoreRoutesTest::SetUp();
  }
};

TEST_F(ConnectRouteTest, AnswersTheBrowserFlowOrAnErrorRecord) {
  // Subscribed before the sign-in starts, so the notice read at the end can't slip by unseen.
  auto live = engine_->bus().subscribe_live();
  const auto youtube = call("POST", "/accounts/youtube/connect");
  ASSERT_EQ(youtube.status, 200) << youtube.text;
  EXPECT_EQ(youtube.body["flow"], "browser");
  // The view reads the text it was parsed from: keep it.
  const std::string address = youtube.body["url"].get<std::string>();
  const auto url = boost::urls::parse_uri(address);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "accounts.example");
  EXPECT_EQ(youtube.text.find("client-secret"), std::string::npos) << "the secret never reaches the browser";

  // One refused platform name with the status and the message it must get.
  struct Refusal {
    std::string platform;
    int status;
    std::string message;
  };
  const Refusal refusals[] = {
      {"twitch", 422, "This build of Corvalith has no Twitch app set up, so it can't sign in to Twitch."},
      {"kick", 422, "This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work."},
      {"tips", 400, "That isn't a platform you can sign in to."},
      {"myspace", 400, "That isn't a platform you can sign in to."},
  };
  // The successful answer goes first and each refusal is appended after it, so verdicts[i] below
  // belongs to bodies[i].
  std::vector<std::pair<std::string, std::string>> bodies{{"SignInStart", youtube.text}};
  for (const auto& r : refusals) {
    const auto a = call("POST", "/accounts/" + r.platform + "/connect");
    EXPECT_EQ(a.status, r.status) << r.platform << " " << a.text;
    EXPECT_EQ(message(a), r.message) << r.platform;
    bodies.push_back({"ApiError", a.text});
  }
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, server_.shared->sessions.token()), bodies);
  for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << bodies[i].second;

  // The waiting sign-in ends when a browser comes back with another state.
  std::uint16_t port = 0;
  // The sign-in waits on a loopback port known only from the redirect_uri inside the returned
  // address, so it is dug out of there.
  for (const auto& p : url->params()) {
    if (p.key == "redirect_uri") port = static_cast<std::uint16_t>(boost::urls::parse_uri(p.value)->port_number());
  }
  // Still 0 when no redirect_uri was found; the test stops here and doesn't browse to port 0.
  ASSERT_NE(port, 0);
  EXPECT_TRUE(engine::testing::browse_loopback(port, "/callback?state=x&code=y").starts_with("HTTP/1.1 400"));
  // The 400 went to the browser; the engine's side of the failed sign-in is this notice.
  const auto notice = engine::testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["key"], "account:youtube");
}

}  // namespace
}  // namespace corvalith::server
