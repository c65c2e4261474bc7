/*
 * Checks the sign-in's pure steps without a network: the random text and the challenge, the
 * address the browser opens, and the reading of the request it comes back with. The exchange of
 * the code is not run here.
 */
#include "youtube/sign_in/google_sign_in.hpp"

#include <gtest/gtest.h>

namespace corvalith::youtube {
namespace {

TEST(GoogleSignIn, RandomTokensAreUnpaddedBase64url) {
  // Without padding n bytes take 4n/3 characters, rounded up. 48 and 24 divide by three and would
  // have no padding anyway; 1 and 2 bytes give 2 and 3 characters and show that the = signs are
  // removed.
  for (const auto& [bytes, length] : {std::pair{48u, 64u}, std::pair{24u, 32u}, std::pair{1u, 2u}, std::pair{2u, 3u}}) {
    auto token = random_url_token(bytes);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), length);
    EXPECT_EQ(token->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << *token;
  }
  EXPECT_NE(*random_url_token(24), *random_url_token(24));
  // RFC 7636's own example.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(GoogleSignIn, TheAuthorizationAddressMustBeAbsolute) {
  auto refused = youtube_authorization_url("not an address", "id", "http://127.0.0.1:5/callback", "c", "s");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(to_text(refused.error()).starts_with("YouTube sent something unexpected: ")) << to_text(refused.error());
  auto url = youtube_authorization_url("https://g/auth", "id", "http://127.0.0.1:5/callback", "c", "s");
  ASSERT_TRUE(url);
  // The whole text is compared, so the order of the pairs counts too. The space between the two
  // scopes becomes a plus sign.
  EXPECT_EQ(*url,
            "https://g/auth?client_id=id&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcallback&response_type=code&scope="
            "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fyoutube.force-ssl+https%3A%2F%2Fwww.googleapis.com%2Fauth%2F"
            "youtube.readonly&code_challenge=c&code_challenge_method=S256&state=s&access_type=offline&prompt=consent");
}

TEST(GoogleSignIn, TheCallbackIsReadExactly) {
  struct Case {
    std::string_view request;
    std::uint16_t status;
    std::string_view outcome;  // "": keep waiting; "code:" the code; otherwise the failure
  };
  // The path must be exactly /callback, so "/callback/" is stray even with a good state. Words may
  // be split by a tab, and a code's %2F is decoded to a slash. The state is compared with its
  // case, and an error beats a code that came with it.
  const Case cases[] = {
      {"", 404, ""},
      {"GET", 404, ""},
      {"GET /callback/?state=a+b&code=c HTTP/1.1", 404, ""},
      {"GET /favicon.ico HTTP/1.1", 404, ""},
      {"GET /callback?state=a+b&code=c%2F1 HTTP/1.1\r\nHost: x", 200, "code:c/1"},
      {"GET\t/callback?code=c&state=a%20b HTTP/1.1", 200, "code:c"},
      {"GET /callback?state=A+B&code=c HTTP/1.1", 400, "The sign-in didn't match (state). Press Connect again."},
      {"GET /callback?error=x HTTP/1.1", 400, "The sign-in didn't match (state). Press Connect again."},
      {"GET /callback?state=a+b&error=access_denied&code=c HTTP/1.1", 200,
       "YouTube sign-in was cancelled (access_denied)."},
      {"GET /callback?state=a+b HTTP/1.1", 400, "Google didn't send a sign-in code."},
  };
  for (const auto& c : cases) {
    // The expected state holds a space, so both a+b and a%20b have to decode to it.
    const auto reading = read_google_callback(c.request, "a b");
    EXPECT_EQ(reading.status, c.status) << c.request;
    if (c.outcome.empty()) {
      EXPECT_FALSE(reading.outcome) << c.request;
      EXPECT_EQ(reading.sentence, "Not found");
    } else if (c.outcome.starts_with("code:")) {
      ASSERT_TRUE(reading.outcome && *reading.outcome) << c.request;
      EXPECT_EQ(**reading.outcome, c.outcome.substr(5));
    } else {
      ASSERT_TRUE(reading.outcome && !*reading.outcome) << c.request;
      EXPECT_EQ(to_text(reading.outcome->error()), c.outcome);
    }
  }
}

}  // namespace
}  // namespace corvalith::youtube
