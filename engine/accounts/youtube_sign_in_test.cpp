// Signing in to YouTube from the Connect button: the address the browser
// opens, then the test plays the browser against the loopback listener while
// a fake Google answers the code exchange and the channel lookup over TLS.
#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

#include "base/json/json.hpp"
#include "engine/accounts/connect_platform_account.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/sign_in_reply.hpp"
#include "engine/accounts/youtube_account.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/audience/account_jobs.hpp"
#include "engine/bus/next_notice.hpp"
#include "engine/testing/loopback_browser.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
#include "youtube/sign_in/google_sign_in.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::engine {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// The manual clock's first reading, in Unix milliseconds. Time moves only when a test advances it,
// so this is also the connected_at expected in a newly saved row.
constexpr std::int64_t kStart = 1'700'000'000'000;

// Plays the browser for one request and returns the whole reply. The tests read an empty string as
// a listener that is closed.
std::string browse(std::uint16_t port, const std::string& target) { return testing::browse_loopback(port, target); }

// The query of the address the browser would open, decoded. It is a list of pairs and not a map
// because the order of the parameters is checked too.
struct Authorization {
  std::vector<std::pair<std::string, std::string>> query;
  // Gives the first match, or an empty string when the name is absent.
  std::string value(std::string_view name) const {
    for (const auto& [k, v] : query) {
      if (k == name) return v;
    }
    return {};
  }
  std::uint16_t port() const {
    auto redirect = boost::urls::parse_uri(value("redirect_uri"));
    return redirect ? static_cast<std::uint16_t>(redirect->port_number()) : 0;
  }
};

// Runs the engine against a fake Google and a clock moved by hand. The endpoints and the CA bundle
// point at the fake, so the exchange and the lookup go through the client's own HTTP and TLS path.
// The default replies describe one channel, UC1 with the handle "@mine"; a test that needs another
// reply replaces the handler.
class YoutubeSignIn : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The clock and the environment are filled in before the base SetUp runs, so the engine starts
    // out with them.
    clock_ = manual_;
    const std::string base = google_.base();
    env_.youtube_client_id = "client-id";
    env_.youtube_client_secret = "client-secret";
    // The authorize address already has a query, "hl=en". This shows that the sign-in adds its
    // parameters to an existing query and doesn't replace it.
    env_.google = {base + "/o/oauth2/v2/auth?hl=en", base + "/token", base + "/youtube/v3", google_.chat.address()};
    env_.ca_bundle = google_.authority().bundle();
    EngineTest::SetUp();
    google_.on_token([](const FakeRequest&) {
      return FakeReply::json(200, R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":3599})");
    });
    // Only the channel list is answered; any other Data API path gets a 404.
    google_.on_api([](const FakeRequest& r) {
      if (r.path() == "/youtube/v3/channels") {
        return FakeReply::json(200, R"({"items":[{"id":"UC1","snippet":{"title":"My Channel","customUrl":"@mine",)"
                                    R"("thumbnails":{"default":{"url":"https://yt/p.jpg"}}}}]})");
      }
      return FakeReply::json(404, "{}");
    });
  }

  // Presses Connect and returns once the address is known, while the sign-in goes on waiting at
  // its listener. The function returns a value, so it can't use ASSERT macros: a problem is
  // recorded as a failure and the caller gets an empty query, whose port reads as 0.
  Authorization connect() {
    auto started = run(connect_platform_account(engine_, core::Platform::Youtube));
    Authorization out;
    if (!started) {
      ADD_FAILURE() << to_text(started.error());
      return out;
    }
    const auto& url = std::get<sign_in_start::Browser>(*started).url;
    auto parsed = boost::urls::parse_uri(url);
    EXPECT_TRUE(parsed) << url;
    if (!parsed) return out;
    EXPECT_EQ(parsed->encoded_path(), "/o/oauth2/v2/auth");
    for (const auto& p : parsed->params()) out.query.emplace_back(p.key, p.value);
    return out;
  }

  // A failed listing looks like an empty table, so tests that expect rows check the size before
  // they index.
  std::vector<store::ConnectedAccount> accounts() {
    auto listed = run(list_accounts_job(*engine_));
    return listed ? *listed : std::vector<store::ConnectedAccount>{};
  }

  // The same clock the engine gets through clock_, kept under its own type so that a test can
  // advance it.
  std::shared_ptr<testing::ManualClock> manual_ = std::make_shared<testing::ManualClock>(kStart);
  youtube::testing::FakeYoutube google_;
};

// A row saved before the channel had its handle is filled in once at start,
// told to the page, and not asked for again.
TEST_F(YoutubeSignIn, TheAccountRefreshFillsAnOldRowOnceAndTellsThePage) {
  // The empty login makes the refresh ask, and UC1 is the id the fake channel answers with; under
  // another id the row would be left alone.
  const store::ConnectedAccount old{.platform = "youtube", .user_id = "UC1", .login = "", .display_name = "Old",
                                    .connected_at = kStart - 1000};
  ASSERT_TRUE(run(run_blocking(*engine_, [old](store::Database& db) { return store::upsert_account(db, old); })));
  auto api = make_youtube_api(engine_, youtube::YoutubeTokens{"access-1", "refresh-1", kStart + 3'600'000});
  ASSERT_TRUE(api);
  // Subscribed before the refresh, so its status frame can't go by unseen.
  auto live = engine_->bus().subscribe_live();
  run(refresh_youtube_account(engine_, *api, old));
  const auto rows = accounts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].login, "@mine");
  EXPECT_EQ(rows[0].display_name, "My Channel");
  bool status = false;
  // Other frames may come first, so up to ten are read, with five seconds for each, until the
  // status frame with the connectors turns up.
  for (int k = 0; k < 10 && !status; ++k) {
    std::optional<std::string> text;
    (void)async::block_on(runtime_.executor(), testing::detail::next_frame(live, std::chrono::seconds(5), text));
    if (!text) break;
    status = text->find(R"("type":"status")") != std::string::npos && text->find("\"connectors\"") != std::string::npos;
  }
  EXPECT_TRUE(status) << "the page is told";

  // Counts the channel lookups in the fake's request log, leaving out its other traffic.
  const auto asked = [&] {
    std::size_t n = 0;
    for (const auto& r : google_.requests()) n += r.path() == "/youtube/v3/channels" ? 1 : 0;
    return n;
  };
  const auto before = asked();
  // The old row is passed again with its empty login, so the check for "@" can't be what stops
  // this call: only the settled mark left by the first one can.
  run(refresh_youtube_account(engine_, *api, old));
  EXPECT_EQ(asked(), before) << "settled: nothing asked again";
}

TEST_F(YoutubeSignIn, TheBrowserComesBackWithTheCodeAndTheChannelConnects) {
  // Subscribed before Connect, so the notice can't be published unseen.
  auto live = engine_->bus().subscribe_live();
  const auto auth = connect();
  std::vector<std::string> names;
  for (const auto& [k, v] : auth.query) names.push_back(k);
  // "hl" comes first because it was already in the configured address; the sign-in's own
  // parameters follow it.
  EXPECT_EQ(names, (std::vector<std::string>{"hl", "client_id", "redirect_uri", "response_type", "scope",
                                             "code_challenge", "code_challenge_method", "state", "access_type",
                                             "prompt"}));
  EXPECT_EQ(auth.value("client_id"), "client-id");
  EXPECT_EQ(auth.value("scope"),
            "https://www.googleapis.com/auth/youtube.force-ssl https://www.googleapis.com/auth/youtube.readonly");
  // The challenge is a SHA-256 digest in base64url without padding: 32 bytes are 256 bits, and at
  // 6 bits a character that takes 43.
  EXPECT_EQ(auth.value("code_challenge").size(), 43u);
  EXPECT_EQ(auth.value("state").size(), 32u);
  ASSERT_NE(auth.port(), 0);
  EXPECT_EQ(auth.value("redirect_uri"), "http://127.0.0.1:" + std::to_string(auth.port()) + "/callback");

  // A site icon first: not the callback, the sign-in keeps waiting.
  const auto icon = browse(auth.port(), "/favicon.ico");
  EXPECT_TRUE(icon.starts_with("HTTP/1.1 404 Not Found\r\n")) << icon;
  // "%2F" is an encoded slash, so the code that has to reach the exchange is "4/code".
  const auto page = browse(auth.port(), "/callback?state=" + auth.value("state") + "&code=4%2Fcode");
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
  EXPECT_TRUE(page.ends_with("<p>YouTube is connected to Corvalith. You can close this tab.</p>")) << page;

  // The success notice is published last, after the keychain, the row and the connector. Waiting
  // for it is what lets the checks below read all three without a race.
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ(json::value_to_text(*notice), R"({"detail":"Chat shows up whenever you're live there.",)"
                                          R"("key":"account:youtube","level":"info","message":"YouTube is connected"})");

  // The exchange sends the code, the app, the same redirect and the verifier that matches the challenge.
  std::string exchange;
  for (const auto& r : google_.requests()) {
    if (r.path() == "/token") exchange = r.body;
  }
  // A form body has the syntax of a URL query, so a made-up address is put in front and the URL
  // parser splits and decodes it.
  auto form = boost::urls::parse_uri("http://x/?" + exchange);
  ASSERT_TRUE(form) << exchange;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& p : form->params()) pairs.emplace_back(p.key, p.value);
  // Stops the test here if the count is off, since the lines below index up to 5.
  ASSERT_EQ(pairs.size(), 6u) << exchange;
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"code", "4/code"}));
  EXPECT_EQ(pairs[1].second, "client-id");
  EXPECT_EQ(pairs[2].second, "client-secret");
  EXPECT_EQ(pairs[3].second, auth.value("redirect_uri"));
  EXPECT_EQ(pairs[4].second, "authorization_code");
  EXPECT_EQ(pairs[5].first, "code_verifier");
  EXPECT_EQ(pairs[5].second.size(), 64u);
  // Derives the challenge from the verifier that was sent, as Google does, and compares it with
  // the one in the browser's address.
  EXPECT_EQ(youtube::pkce_challenge(pairs[5].second), auth.value("code_challenge"));

  const auto tokens = *engine_->secrets().get(store::kYoutubeTokensEntry);
  ASSERT_TRUE(tokens);
  // Compared only up to expires_at: the fake's reply gives a lifetime, 3599, while the entry holds
  // a point in time that depends on when the exchange ran.
  EXPECT_TRUE(tokens->starts_with(R"({"access_token":"access-1","refresh_token":"refresh-1","expires_at":)")) << *tokens;
  const auto saved = accounts();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (store::ConnectedAccount{"youtube", "UC1", "@mine", "My Channel",
                                                  {"https://www.googleapis.com/auth/youtube.force-ssl",
                                                   "https://www.googleapis.com/auth/youtube.readonly"},
                                                  "https://yt/p.jpg", kStart}));
  EXPECT_TRUE(engine_->connectors().connector_for(core::Platform::Youtube));
  // The listener is closed once the callback decided.
  EXPECT_EQ(browse(auth.port(), "/callback"), "");
}

// Each of these callbacks decides the sign-in as a failure, with one sentence for the browser and
// another for the notice.
TEST_F(YoutubeSignIn, ACallbackThatDoesntCarryTheCodeFailsWithItsPageAndNotice) {
  struct Case {
    std::string query;  // after "/callback?"; "{state}" is the sign-in's state
    std::string status_line;
    std::string page;
    std::string detail;
  };
  // The cases fix the order of the checks. The state comes first: the second case has none, so its
  // error is never reported. With the right state an error wins over a code, as in the third,
  // where "access+denied" is decoded to "access denied". The last has neither error nor code.
  const Case cases[] = {
      {"state=wrong&code=c", "HTTP/1.1 400 Bad Request",
       "This sign-in link doesn't match. Go back to Corvalith and press Connect again.",
       "The sign-in didn't match (state). Press Connect again."},
      {"error=access_denied&code=c", "HTTP/1.1 400 Bad Request",
       "This sign-in link doesn't match. Go back to Corvalith and press Connect again.",
       "The sign-in didn't match (state). Press Connect again."},
      {"state={state}&error=access+denied&code=c", "HTTP/1.1 200 OK",
       "YouTube sign-in was cancelled. You can close this tab.", "YouTube sign-in was cancelled (access denied)."},
      {"state={state}", "HTTP/1.1 400 Bad Request", "No sign-in code arrived. Press Connect again.",
       "Google didn't send a sign-in code."},
  };
  for (const auto& c : cases) {
    // Each case needs its own sign-in, because a decided callback closes the listener and every
    // start makes a new state.
    auto live = engine_->bus().subscribe_live();
    const auto auth = connect();
    std::string query = c.query;
    // 7 is the length of "{state}"; the real value is known only after connect().
    if (auto at = query.find("{state}"); at != std::string::npos) query.replace(at, 7, auth.value("state"));
    // Only the exact path is the callback.
    EXPECT_TRUE(browse(auth.port(), "/Callback?" + query).starts_with("HTTP/1.1 404 Not Found")) << c.query;
    const auto page = browse(auth.port(), "/callback?" + query);
    EXPECT_TRUE(page.starts_with(c.status_line + "\r\n")) << page;
    EXPECT_TRUE(page.ends_with("<p>" + c.page + "</p>")) << page;
    auto notice = testing::next_notice(runtime_.executor(), live);
    ASSERT_TRUE(notice) << c.query;
    EXPECT_EQ((*notice)["message"], "YouTube sign-in failed") << c.query;
    EXPECT_EQ((*notice)["level"], "warn") << c.query;
    EXPECT_EQ((*notice)["detail"], c.detail) << c.query;
  }
  // Checked once after all the cases: none of them may have left tokens or a row behind.
  EXPECT_FALSE(*engine_->secrets().get(store::kYoutubeTokensEntry));
  EXPECT_TRUE(accounts().empty());
}

TEST_F(YoutubeSignIn, GoogleRefusingTheCodeOrOfflineAccessShowsOnlyAsTheNotice) {
  struct Case {
    FakeReply token;
    // The start of the notice's detail; for the second case the text after the colon is left open.
    std::string detail;
  };
  // The first reply is a 200 but lacks a refresh token. That counts as a failure, because access
  // couldn't be renewed once the 3600 seconds are over.
  const Case cases[] = {
      {FakeReply::json(200, R"({"access_token":"a","expires_in":3600})"), "Google didn't grant offline access."},
      {FakeReply::json(400, R"({"error":"invalid_grant","error_description":"Bad code"})"),
       "Google refused the sign-in: "},
  };
  for (const auto& c : cases) {
    // The fake answers on its own threads: its handler holds its own copy.
    google_.on_token([token = c.token](const FakeRequest&) { return token; });
    auto live = engine_->bus().subscribe_live();
    const auto auth = connect();
    const auto page = browse(auth.port(), "/callback?code=c&state=" + auth.value("state"));
    // The callback itself was good, and its page is written before the code is exchanged. Google's
    // refusal comes too late for the page and shows only in the notice.
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
    auto notice = testing::next_notice(runtime_.executor(), live);
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["message"], "YouTube sign-in failed");
    EXPECT_TRUE((*notice)["detail"].get<std::string>().starts_with(c.detail)) << (*notice)["detail"];
  }
  EXPECT_FALSE(*engine_->secrets().get(store::kYoutubeTokensEntry));
}

TEST_F(YoutubeSignIn, ABrowserThatNeverComesBackTimesOutAndClosesTheListener) {
  auto live = engine_->bus().subscribe_live();
  const auto auth = connect();
  // The sign-in has to be asleep before the clock moves. If the clock moved first, the deadline
  // would be counted from the later time, another 300'000 ms away, and no timeout would come.
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  // Exactly kYoutubeBrowserWaitMs, so this also checks that reaching the deadline is enough.
  manual_->advance(300'000);
  auto notice = testing::next_notice(runtime_.executor(), live);
  ASSERT_TRUE(notice);
  EXPECT_EQ(json::value_to_text(*notice), R"({"detail":"Signing in to YouTube timed out. Press Connect again.",)"
                                          R"("key":"account:youtube","level":"warn","message":"YouTube sign-in failed"})");
  // The listener is closed before the failure notice is published, so after the notice the port
  // must no longer answer.
  EXPECT_EQ(browse(auth.port(), "/callback"), "");
}

// In the sentence "&" and "<" are escaped while ">" stays as it is. The "é" takes two bytes in
// UTF-8, so a Content-Length that counted characters would come out one short.
TEST(SignInReply, EscapesTheSentenceAndCountsBytes) {
  const std::string reply = sign_in_reply_text(404, "Tom & Jerry <b> > née");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n")) << reply;
  // The page starts after the blank line that ends the headers; 4 skips its "\r\n\r\n".
  const std::string page = reply.substr(reply.find("\r\n\r\n") + 4);
  EXPECT_TRUE(page.ends_with("<p>Tom &amp; Jerry &lt;b> > née</p>")) << page;
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos);
  EXPECT_NE(reply.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos);
  EXPECT_TRUE(sign_in_reply_text(400, "x").starts_with("HTTP/1.1 400 Bad Request\r\n"));
}

}  // namespace
}  // namespace corvalith::engine
