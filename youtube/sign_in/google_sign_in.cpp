/*
 * Runs the browser sign-in from its random values to the stored form of its tokens.
 * random_url_token supplies unguessable text, pkce_challenge derives what may be shown of the
 * verifier, and youtube_authorization_url puts the challenge and the state into the address to
 * open. read_google_callback then accepts a request only with that same state and takes the code
 * from it, and exchange_youtube_code trades the code and the verifier for tokens. Nothing is kept
 * here between the steps, so the caller must hold on to the verifier, the state and the redirect
 * address.
 */
#include "youtube/sign_in/google_sign_in.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <boost/url/encoding_opts.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/text/base64.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/http/form_encoding.hpp"

namespace corvalith::youtube {

namespace {

// The URL-safe alphabet puts - and _ in place of + and /, and the = padding goes, so the result
// can stand in a query unescaped.
std::string base64url(std::string_view bytes) {
  std::string text = base::encode_base64(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  return text;
}

// The scopes travel as one query value, separated by single spaces.
std::string joined_scopes() {
  std::string out;
  for (const auto scope : kSignInScopes) {
    if (!out.empty()) out += ' ';
    out += scope;
  }
  return out;
}

// The first pair of that decoded name, its value decoded as a form's ("+" a space).
std::optional<std::string> query_value(const boost::urls::url_view& url, std::string_view name) {
  boost::urls::encoding_opts form;
  form.space_as_plus = true;
  for (const auto& param : url.params(form)) {
    if (param.key == name) return std::string(param.value);
  }
  return std::nullopt;
}

// No outcome is set, which tells the caller that the sign-in is still open.
CallbackReading keep_waiting() { return {404, "Not found", std::nullopt}; }

// The sentence is for the browser's page, while why goes to the caller as the error.
CallbackReading fail(std::uint16_t status, std::string sentence, std::string why) {
  return {status, std::move(sentence),
          std::expected<std::string, YoutubeError>(std::unexpect, YoutubeError::Message{std::move(why)})};
}

}  // namespace

std::expected<std::string, YoutubeError> random_url_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  // RAND_bytes returns 1 only on success. On another result the buffer may still be zeros, so it
  // must not become a token.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
    return std::unexpected(YoutubeError::Message{"the system's random source failed"});
  }
  return base64url(raw);
}

std::string pkce_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // The hash runs over the verifier's characters, not over the bytes they encode. Its 32 bytes
  // give 44 base64 characters with one =, so the challenge has 43.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64url(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::expected<std::string, YoutubeError> youtube_authorization_url(std::string_view auth_url,
                                                                   std::string_view client_id,
                                                                   std::string_view redirect_uri,
                                                                   std::string_view challenge,
                                                                   std::string_view state) {
  // The parse is only a check: the query is added to the address as it was given.
  auto parsed = boost::urls::parse_absolute_uri(auth_url);
  if (!parsed) return std::unexpected(YoutubeError::Message{"YouTube sent something unexpected: " + parsed.error().message()});
  // access_type=offline asks for a refresh token, and prompt=consent makes Google ask for consent
  // again, without which a repeated sign-in may bring no refresh token. exchange_youtube_code
  // fails without one.
  return connector::http::with_query(std::string(auth_url), {{"client_id", std::string(client_id)},
                                                              {"redirect_uri", std::string(redirect_uri)},
                                                              {"response_type", "code"},
                                                              {"scope", joined_scopes()},
                                                              {"code_challenge", std::string(challenge)},
                                                              {"code_challenge_method", "S256"},
                                                              {"state", std::string(state)},
                                                              {"access_type", "offline"},
                                                              {"prompt", "consent"}});
}

CallbackReading read_google_callback(std::string_view request, std::string_view expected_state) {
  // The bytes come straight from a connection and may not be valid UTF-8, so they are made valid
  // before the split into words.
  const std::string text = base::to_valid_utf8(request);
  const auto words = base::split_where(text, [](char32_t c) { return base::is_white_space(c); });
  // In "GET /callback?code=c HTTP/1.1" the second word is the target. A request with fewer than
  // two words leaves it empty, and its empty path then counts as a stray request.
  const std::string target = words.size() > 1 ? std::string(words[1]) : std::string();
  // The target has no scheme or host, and parse_uri wants a whole address, so a fixed host is put
  // in front; just the path and the query are read.
  const std::string address = "http://127.0.0.1" + target;
  auto url = boost::urls::parse_uri(address);
  // A browser asks for its site icon too: only the callback decides.
  if (!url || url->encoded_path() != "/callback") return keep_waiting();
  // The state is compared before the error and the code are looked at, so neither is taken from a
  // request that doesn't belong to this sign-in. "/callback?error=x" is therefore a mismatch, not
  // a cancellation.
  const auto state = query_value(*url, "state");
  if (!state || *state != expected_state) {
    return fail(400, "This sign-in link doesn't match. Go back to Corvalith and press Connect again.",
                "The sign-in didn't match (state). Press Connect again.");
  }
  // An error wins over a code in the same request. The page still answers 200, since the browser
  // did its part.
  if (auto error = query_value(*url, "error")) {
    return fail(200, "YouTube sign-in was cancelled. You can close this tab.",
                "YouTube sign-in was cancelled (" + *error + ").");
  }
  auto code = query_value(*url, "code");
  if (!code) {
    return fail(400, "No sign-in code arrived. Press Connect again.", "Google didn't send a sign-in code.");
  }
  return {200, "YouTube is connected to Corvalith. You can close this tab.",
          std::expected<std::string, YoutubeError>(std::move(*code))};
}

// The code, the redirect address and the verifier are taken by value and live in the coroutine.
// The client, the endpoints and the app are references, so the caller must keep them alive until
// the task is done.
async::Task<std::expected<YoutubeTokens, YoutubeError>> exchange_youtube_code(const connector::http::Client& client,
                                                                             const YoutubeEndpoints& endpoints,
                                                                             const YoutubeApp& app, std::string code,
                                                                             std::string redirect_uri,
                                                                             std::string verifier) {
  connector::http::Request request{
      .method = "POST",
      .url = endpoints.token_url,
      .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
      .body = connector::http::form_text({{"code", std::move(code)},
                                          {"client_id", app.client_id},
                                          {"client_secret", app.client_secret},
                                          {"redirect_uri", std::move(redirect_uri)},
                                          {"grant_type", "authorization_code"},
                                          {"code_verifier", std::move(verifier)}}),
  };
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
  if (answer->status < 200 || answer->status > 299) {
    co_return std::unexpected(
        YoutubeError::Message{"Google refused the sign-in: " + to_text(youtube_error_from_response(*answer))});
  }
  auto read = json::from_text<GoogleTokenAnswer>(answer->body);
  // The body being read can hold tokens, so the parser's error text passes through redact_secrets
  // before it is kept.
  if (!read) co_return std::unexpected(YoutubeError::Unreachable{redact_secrets(json::to_text(read.error()))});
  if (!read->refresh_token) co_return std::unexpected(YoutubeError::Message{"Google didn't grant offline access."});
  // The expiry counts from the clock after the answer came, not from when the request was sent.
  co_return YoutubeTokens{std::move(read->access_token), std::move(*read->refresh_token),
                          youtube_expires_at(base::now_unix_ms(), read->expires_in)};
}

}  // namespace corvalith::youtube
