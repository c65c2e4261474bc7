/*
 * Hands out access tokens for one Twitch account and renews them at the token endpoint. Both
 * getters hold tokens_lock_ through a renewal, so a caller that waited sees the pair the first one
 * stored. refresh_tokens runs the request, sets signed_out_ when Twitch refuses the refresh token
 * and saves the new pair; the getter that called it then puts the pair in tokens_. A failed save
 * leaves save_pending_ set, and later calls that need no renewal try it again.
 */
#include "twitch/auth.hpp"

#include <algorithm>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "connector/http/form_encoding.hpp"

namespace corvalith::twitch {

namespace {

constexpr base::LogTarget kLog{"corvalith_twitch::token"};

// The token endpoint's answer; other members are ignored, `scope` null is refused.
struct TokenResponse {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_in = 0;
  std::vector<std::string> scope;
};
CORVALITH_JSON_RECORD(TokenResponse);
// Only scope has a default, so an answer without refresh_token fails to read instead of storing a
// pair that can't be renewed.
CORVALITH_JSON_RECORD_FORM(TokenResponse, "TokenResponse", json::field("access_token", &TokenResponse::access_token),
                           json::field("refresh_token", &TokenResponse::refresh_token),
                           json::field("expires_in", &TokenResponse::expires_in),
                           json::field("scope", &TokenResponse::scope, json::kDefault));

}  // namespace

TwitchEndpoints default_twitch_endpoints() {
  return {"https://id.twitch.tv", "https://api.twitch.tv/helix", "wss://eventsub.wss.twitch.tv/ws",
          "https://ingest.twitch.tv"};
}

std::int64_t twitch_expires_at(std::int64_t now_ms, std::int64_t expires_in_s) {
  // Clamping before the multiplication keeps a huge expires_in from overflowing: 100 adds 600,000
  // ms and 1,000,000,000 adds 31,536,000,000 ms. The floor of 600 s lies above the 300 s renewal
  // margin, so a new token isn't due again at once.
  return now_ms + std::clamp<std::int64_t>(expires_in_s, 600, 31'536'000) * 1000;
}

std::expected<Tokens, TwitchError> tokens_from_answer(std::string_view body, std::int64_t now_ms) {
  auto read = json::from_text<TokenResponse>(body);
  if (!read) return std::unexpected(TwitchError::Unreachable{json::to_text(read.error())});
  return Tokens{std::move(read->access_token), std::move(read->refresh_token),
                twitch_expires_at(now_ms, read->expires_in), std::move(read->scope)};
}

std::shared_ptr<Auth> Auth::create(TwitchEndpoints endpoints, std::string client_id, Tokens tokens, TokenSaver save,
                                   connector::http::ClientOptions http_options) {
  return std::make_shared<Auth>(std::move(endpoints), std::move(client_id), std::move(tokens), std::move(save),
                                std::move(http_options));
}

Auth::Auth(TwitchEndpoints endpoints, std::string client_id, Tokens tokens, TokenSaver save,
           connector::http::ClientOptions http_options)
    : endpoints_(std::move(endpoints)),
      client_id_(std::move(client_id)),
      http_([&] {
        // The default has to be filled in before the options are moved into the client.
        if (http_options.user_agent.empty()) http_options.user_agent = connector::http::product_user_agent();
        return connector::http::Client(std::move(http_options));
      }()),
      save_(std::move(save)),
      tokens_(std::move(tokens)) {}

std::string Auth::fmt() const { return "Auth { client_id: \"" + client_id_ + "\", .. }"; }

async::Task<std::expected<std::string, TwitchError>> Auth::valid_access_token() {
  auto guard = co_await tokens_lock_.lock();
  const std::int64_t now = base::now_unix_ms();
  // A token with expires_at 1,000,000 is handed out up to 699,999 and renewed from 700,000 on.
  if (now < tokens_.expires_at - kRenewMarginMs) {
    retry_pending_save(tokens_);
    co_return tokens_.access_token;
  }
  auto renewed = co_await refresh_tokens(tokens_);
  // tokens_ still holds the old pair here, so the next call can try the same refresh token again.
  if (!renewed) co_return std::unexpected(std::move(renewed.error()));
  tokens_ = std::move(*renewed);
  co_return tokens_.access_token;
}

async::Task<std::expected<std::string, TwitchError>> Auth::replace_rejected_token(std::string refused) {
  auto guard = co_await tokens_lock_.lock();
  // Two callers may both be refused with token A. The first renews to B; the second then finds B
  // stored and takes it without another request.
  if (tokens_.access_token != refused) {
    retry_pending_save(tokens_);
    co_return tokens_.access_token;
  }
  auto renewed = co_await refresh_tokens(tokens_);
  if (!renewed) co_return std::unexpected(std::move(renewed.error()));
  tokens_ = std::move(*renewed);
  co_return tokens_.access_token;
}

async::Task<std::vector<std::string>> Auth::granted_scopes() {
  auto guard = co_await tokens_lock_.lock();
  co_return tokens_.scopes;
}

// `stored` refers to tokens_ itself, so the caller must hold tokens_lock_ until this task is done.
async::Task<std::expected<Tokens, TwitchError>> Auth::refresh_tokens(const Tokens& stored) {
  if (signed_out_) co_return std::unexpected(TwitchError::SignInAgain{});
  auto renewed = co_await request_token_refresh(stored.refresh_token);
  if (!renewed) {
    // Only this error is final. After a network failure signed_out_ stays false and a later call
    // asks again.
    if (std::holds_alternative<TwitchError::SignInAgain>(renewed.error())) signed_out_ = true;
    co_return std::unexpected(std::move(renewed.error()));
  }
  save_tokens(*renewed);
  base::log_info(kLog, "Twitch sign-in refreshed");
  co_return std::move(*renewed);
}

async::Task<std::expected<Tokens, TwitchError>> Auth::request_token_refresh(std::string refresh_token) {
  connector::http::Request request{
      .method = "POST",
      .url = endpoints_.oauth_base + "/oauth2/token",
      .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
      .body = connector::http::form_text(
          {{"client_id", client_id_}, {"grant_type", "refresh_token"}, {"refresh_token", std::move(refresh_token)}}),
  };
  auto answer = co_await http_.send(std::move(request));
  if (!answer) co_return std::unexpected(transport_error_to_twitch(answer.error()));
  if (answer->status >= 200 && answer->status <= 299) {
    co_return tokens_from_answer(answer->body, base::now_unix_ms());
  }
  if (answer->status == 400 || answer->status == 401) {
    // Only a JSON object counts as Twitch's own refusal. Another body, such as an HTML page from a
    // proxy, must not end the sign-in for the run.
    auto body = json::parse_value(answer->body);
    if (body && body->is_object()) co_return std::unexpected(TwitchError::SignInAgain{});
    co_return std::unexpected(TwitchError::Unreachable{"the sign-in server sent an unexpected answer"});
  }
  co_return std::unexpected(twitch_error_from_response(*answer, base::now_unix_ms()));
}

void Auth::save_tokens(const Tokens& tokens) {
  // Without a callback the save counts as done.
  auto saved = save_ ? save_(tokens) : std::expected<void, std::string>{};
  if (saved) {
    save_pending_.store(false);
    return;
  }
  // exchange returns the previous value, so a row of failures is logged once, until a save
  // succeeds.
  if (!save_pending_.exchange(true)) {
    base::log_error(kLog, "couldn't save the new Twitch sign-in; it's kept for this session, saving is retried error={}",
                    saved.error());
  }
}

void Auth::retry_pending_save(const Tokens& tokens) {
  if (!save_pending_.load()) return;
  std::lock_guard lock(retry_mutex_);
  const auto now = clock_();
  // The first retry runs at once because no time is recorded yet. The time is set before saving,
  // so a retry that fails at 0 s also holds back the next until 30 s.
  if (last_save_retry_ && now - *last_save_retry_ < kSaveRetrySpacing) return;
  last_save_retry_ = now;
  save_tokens(tokens);
}

}  // namespace corvalith::twitch
