/*
 * Makes the three HTTP exchanges of a device-code sign-in: getting a code, asking once whether it
 * was approved, and looking up whose token it is. Each function builds one request, awaits it and
 * sorts the outcome into a transport error, a refusal or a body that must read as the expected
 * record. Nothing is kept between calls: the caller carries device_code into each poll, spaces the
 * polls and passes the access token on to validate_token. The client and endpoints are taken by
 * reference and must live until the task ends.
 */
#include "twitch/device_sign_in.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/time.hpp"
#include "connector/http/form_encoding.hpp"

namespace corvalith::twitch {

CORVALITH_JSON_RECORD_FORM(DeviceCode, "DeviceCode", json::field("device_code", &DeviceCode::device_code),
                           json::field("user_code", &DeviceCode::user_code),
                           json::field("verification_uri", &DeviceCode::verification_uri),
                           json::field("interval", &DeviceCode::interval),
                           json::field("expires_in", &DeviceCode::expires_in));

// An answer without scopes reads as an empty list, while a missing user_id or login makes the
// whole answer fail.
CORVALITH_JSON_RECORD_FORM(Identity, "Identity", json::field("user_id", &Identity::user_id),
                           json::field("login", &Identity::login),
                           json::field("scopes", &Identity::scopes, json::kDefault));

namespace {

constexpr std::string_view kDeviceGrant = "urn:ietf:params:oauth:grant-type:device_code";

// Joins the scopes with single spaces, the form OAuth uses for a scope list. The code request and
// each poll both send this text, so the two can't drift apart.
std::string scopes_text() {
  std::string out;
  for (const auto scope : kSignInScopes) {
    if (!out.empty()) out += ' ';
    out += scope;
  }
  return out;
}

// The Content-Type and the encoding of the body belong together; a caller supplies plain pairs and
// must not encode them first.
connector::http::Request form_post(std::string url, const connector::http::QueryPairs& pairs) {
  return {.method = "POST",
          .url = std::move(url),
          .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
          .body = connector::http::form_text(pairs)};
}

// The member "message" of a refusal (the first element of an array); empty
// when the body holds none.
std::string refusal_message(const std::string& body) {
  auto value = json::parse_value(body);
  if (!value) return {};
  // Points into `value`, so the text is copied out before `value` goes away.
  // {"message":"slow_down"} and ["slow_down"] both give slow_down; {"message":5} gives an empty
  // string.
  const json::Value* message = nullptr;
  if (value->is_object()) {
    if (auto it = value->find("message"); it != value->end()) message = &*it;
  } else if (value->is_array() && !value->empty()) {
    message = &(*value)[0];
  }
  return message != nullptr && message->is_string() ? message->get<std::string>() : std::string();
}

bool success(int status) { return status >= 200 && status <= 299; }

}  // namespace

async::Task<std::expected<DeviceCode, TwitchError>> request_device_code(const connector::http::Client& client,
                                                                        const TwitchEndpoints& endpoints,
                                                                        std::string client_id) {
  auto request = form_post(endpoints.oauth_base + "/oauth2/device",
                           {{"client_id", std::move(client_id)}, {"scopes", scopes_text()}});
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer) co_return std::unexpected(transport_error_to_twitch(answer.error()));
  // Status is checked before the body is read, so an error answer is reported by its status and
  // not as a DeviceCode with missing fields.
  if (!success(answer->status)) co_return std::unexpected(twitch_error_from_response(*answer, base::now_unix_ms()));
  auto code = json::from_text<DeviceCode>(answer->body);
  if (!code) co_return std::unexpected(TwitchError::Unreachable{json::to_text(code.error())});
  co_return std::move(*code);
}

// Pending and SlowDown leave the code usable for another poll. Done carries the tokens, and each
// failure, from transport to refusal, comes back as a TwitchError in the same variant.
async::Task<DevicePoll> poll_device_token(const connector::http::Client& client, const TwitchEndpoints& endpoints,
                                          std::string client_id, std::string device_code) {
  auto request = form_post(endpoints.oauth_base + "/oauth2/token", {{"client_id", std::move(client_id)},
                                                                    {"scopes", scopes_text()},
                                                                    {"device_code", std::move(device_code)},
                                                                    {"grant_type", std::string(kDeviceGrant)}});
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer) co_return transport_error_to_twitch(answer.error());
  if (success(answer->status)) {
    // An approved code can still end in an error here: without a refresh token in the body, the
    // answer doesn't read.
    auto tokens = tokens_from_answer(answer->body, base::now_unix_ms());
    if (!tokens) co_return std::move(tokens.error());
    co_return device_poll::Done{std::move(*tokens)};
  }
  // The status says nothing the message doesn't: Twitch answers 400 for all of these.
  const std::string message = refusal_message(answer->body);
  // The match is exact, including case. A text not listed here ends the sign-in and is shown to
  // the user; a 500 answer without a message gives "no reason".
  if (message == "authorization_pending") co_return device_poll::Pending{};
  if (message == "slow_down") co_return device_poll::SlowDown{};
  if (message == "expired_token") co_return TwitchError::SignInFailed{"The code expired. Start signing in again."};
  if (message == "access_denied") co_return TwitchError::SignInFailed{"Sign-in was cancelled on Twitch."};
  co_return TwitchError::SignInFailed{"Twitch refused the sign-in (" + (message.empty() ? std::string("no reason") : message) +
                                      ")."};
}

async::Task<std::expected<Identity, TwitchError>> validate_token(const connector::http::Client& client,
                                                                 const TwitchEndpoints& endpoints,
                                                                 std::string access_token) {
  // Checked before the request is built, because a line break or other control character in the
  // token would break the Authorization header.
  if (!connector::http::valid_header_value(access_token)) {
    co_return std::unexpected(TwitchError::Unreachable{"the access token can't be sent in a header"});
  }
  connector::http::Request request{.method = "GET",
                                   .url = endpoints.oauth_base + "/oauth2/validate",
                                   .headers = {{"Authorization", "OAuth " + access_token, true}}};
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer) co_return std::unexpected(transport_error_to_twitch(answer.error()));
  // Has to come before the general status check, which would otherwise handle 401 like other
  // failed answers and not report it as a token that needs a new sign-in.
  if (answer->status == 401) co_return std::unexpected(TwitchError::SignInAgain{});
  if (!success(answer->status)) co_return std::unexpected(twitch_error_from_response(*answer, base::now_unix_ms()));
  auto identity = json::from_text<Identity>(answer->body);
  if (!identity) co_return std::unexpected(TwitchError::Unreachable{json::to_text(identity.error())});
  co_return std::move(*identity);
}

}  // namespace corvalith::twitch
