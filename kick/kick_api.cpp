/*
 * Sends JSON requests to Kick with a bearer token and turns each answer into a document or a typed
 * error. The public calls check their input and build a query or body, then go through request,
 * which gets its token from choose_token and, on a first 401, changes the token and sends once
 * more. tokens_ is read and replaced under tokens_lock_, so calls running side by side share one
 * renewal. A renewed sign-in that can't be saved stays in use and sets save_pending_, which makes
 * later requests try the save again.
 */
#include "kick/kick_api.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::kick {

namespace {
constexpr base::LogTarget kLog{"corvalith_kick::api"};
// Five minutes: a token this close to expires_at is renewed first, so the one handed out has time
// left for its request.
constexpr std::int64_t kRenewMarginMs = 300'000;
}  // namespace

std::string to_text(const KickError& e) {
  // The lambdas cover each alternative by type, so a new kind of KickError won't compile until it
  // gets a text here.
  return std::visit(base::Overload{
                        [](const KickError::Unreachable& v) { return "couldn't reach Kick: " + v.text; },
                        [](const KickError::SignInNeeded&) { return std::string("Kick needs you to sign in again"); },
                        [](const KickError::RateLimited&) { return std::string("Kick asked us to slow down"); },
                        [](const KickError::Refused& v) { return "Kick refused: " + v.message; },
                        [](const KickError::Forbidden& v) { return "Kick refused: " + v.message; },
                        [](const KickError::MissingScope& v) { return "Kick is missing permission: " + v.text; },
                    },
                    static_cast<const KickError::variant&>(e));
}

std::expected<std::uint64_t, KickError> parse_kick_id(std::string_view text) {
  if (auto n = connector::parse_unsigned_digits(text)) return *n;
  return std::unexpected(KickError::Refused{"\"" + std::string(text) + "\" isn't a Kick user id"});
}

// Trailing slashes come off base because request joins it straight to paths that begin with one:
// "api//" and "/public/v1" make "api/public/v1".
KickApi::KickApi(std::string base, KickTokens tokens, KickRefresher refresher, KickSaver saver,
                 connector::http::ClientOptions http_options)
    : base_(std::move(base)),
      http_([&] {
        // Filled in before the options are moved into the client; a user agent set by the caller
        // is kept.
        if (http_options.user_agent.empty()) http_options.user_agent = connector::http::product_user_agent();
        return connector::http::Client(std::move(http_options));
      }()),
      tokens_(std::move(tokens)),
      refresher_(std::move(refresher)),
      saver_(std::move(saver)) {
  while (base_.ends_with('/')) base_.pop_back();
}

void KickApi::save_sign_in(const KickTokens& tokens) {
  // With no saver the save counts as done, so nothing is left pending.
  auto saved = saver_ ? saver_(tokens) : std::expected<void, std::string>{};
  if (saved) {
    save_pending_.store(false);
    return;
  }
  // exchange returns the earlier value, so only the first failure in a row is logged; a save that
  // works clears the flag and the next failure is logged again.
  if (!save_pending_.exchange(true)) {
    base::log_error(kLog, "couldn't save the new Kick sign-in; it's kept for this session, saving is retried error={}",
                    saved.error());
  }
}

void KickApi::retry_sign_in_save(const KickTokens& tokens) {
  // Read without the mutex, so the usual case, with nothing pending, costs a single atomic load.
  if (!save_pending_.load()) return;
  std::lock_guard lock(save_mutex_);
  const auto now = clock_();
  // Only retries set this time, not the save made during a renewal, so the first retry after a
  // failure runs at once. After a retry at 0 s, a call at 29 s returns and one at 30 s saves.
  if (last_save_attempt_) {
    const auto since = now - *last_save_attempt_;
    if (since < std::chrono::seconds(30)) return;  // also a time in the future
  }
  // Noted before the save, so a retry that fails also waits its 30 s.
  last_save_attempt_ = now;
  save_sign_in(tokens);
}

// Leaves tokens_ alone and returns the new sign-in for the caller to store. Callers hold
// tokens_lock_ throughout, since current refers to tokens_ and must not change during the wait.
async::Task<std::expected<KickTokens, KickError>> KickApi::renew_sign_in(const KickTokens& current) {
  if (!refresher_) co_return std::unexpected(KickError::SignInNeeded{});
  auto renewing = refresher_(current.refresh_token);
  auto renewed = co_await std::move(renewing);
  if (!renewed) co_return std::unexpected(std::move(renewed.error()));
  // A failed save doesn't fail the renewal: the new tokens are returned and used either way.
  save_sign_in(*renewed);
  co_return std::move(*renewed);
}

async::Task<std::expected<std::string, KickError>> KickApi::choose_token() {
  // Held across the renewal, so a second caller waits here and then finds the fresh tokens in the
  // check below.
  auto guard = co_await tokens_lock_.lock();
  // With expires_at at 1,000,000 ms the token is used up to 699,999 and renewed from 700,000 on.
  if (base::now_unix_ms() < tokens_.expires_at - kRenewMarginMs) {
    retry_sign_in_save(tokens_);
    co_return tokens_.access_token;
  }
  auto renewing = renew_sign_in(tokens_);
  auto renewed = co_await std::move(renewing);
  // tokens_ is unchanged after a failed renewal, so the next call tries again.
  if (!renewed) co_return std::unexpected(std::move(renewed.error()));
  tokens_ = std::move(*renewed);
  co_return tokens_.access_token;
}

async::Task<std::expected<json::Value, KickError>> KickApi::request(std::string method, std::string path,
                                                                  connector::http::QueryPairs query,
                                                                  std::optional<json::Value> body) {
  const std::string address = connector::http::with_query(base_ + path, query);
  auto choosing = choose_token();
  auto token = co_await std::move(choosing);
  if (!token) co_return std::unexpected(std::move(token.error()));
  // At most two passes: only a 401 on the first reaches continue. The request is built anew each
  // time because send takes it by move and the token may have changed.
  for (int attempt = 1;; ++attempt) {
    connector::http::Request r{.method = method, .url = address, .headers = {{"Authorization", "Bearer " + *token, true}}};
    if (body) {
      r.headers.push_back({"Content-Type", "application/json"});
      r.body = json::value_to_text(*body);
    }
    auto answer = co_await http_.send(std::move(r));
    if (!answer) co_return std::unexpected(KickError::Unreachable{answer.error().text});
    const int status = answer->status;
    if (status == 401 && attempt == 1) {
      auto guard = co_await tokens_lock_.lock();
      // Another request may have renewed while this one was under way. If two were sent with A and
      // both got 401, the first renews to B; the second sees that B differs from A and resends
      // with B instead of renewing again.
      if (tokens_.access_token != *token) {
        retry_sign_in_save(tokens_);
        *token = tokens_.access_token;
      } else {
        // Kick turned down the token still held here, so it is renewed whatever expires_at says.
        auto renewing = renew_sign_in(tokens_);
        auto renewed = co_await std::move(renewing);
        if (!renewed) co_return std::unexpected(std::move(renewed.error()));
        tokens_ = std::move(*renewed);
        *token = tokens_.access_token;
      }
      continue;
    }
    if (status >= 200 && status <= 299) {
      if (status == 204) co_return json::Value();
      auto parsed = json::parse_value(answer->body);
      // A successful answer that isn't JSON becomes a null value, not an error, so callers must
      // check the document's shape.
      co_return parsed ? std::move(*parsed) : json::Value();
    }
    std::uint64_t retry = 2;
    if (auto h = answer->header("retry-after")) {
      // A Retry-After that isn't plain digits, such as an HTTP date, leaves the 2 s default.
      if (auto n = connector::parse_unsigned_digits(*h)) retry = *n;
    }
    std::string message = fmt::format("status {}", status);
    if (auto doc = json::parse_value(answer->body); doc && doc->is_object()) {
      // Kick's own message, where there is one, replaces the bare status text.
      if (auto m = connector::text_at(*doc, "/message")) message = std::move(*m);
    }
    // Reached only on the second pass, when the replaced token was refused too.
    if (status == 401) co_return std::unexpected(KickError::SignInNeeded{});
    if (status == 403) co_return std::unexpected(KickError::Forbidden{std::move(message)});
    // Kept within 1 to 600 s: 0 becomes 1 and 3,600 becomes 600.
    if (status == 429) co_return std::unexpected(KickError::RateLimited{std::clamp<std::uint64_t>(retry, 1, 600)});
    co_return std::unexpected(KickError::Refused{std::move(message)});
  }
}

async::Task<std::expected<json::Value, KickError>> KickApi::post_ban(std::string broadcaster_id, std::string user_id,
                                                                   std::optional<std::uint32_t> seconds,
                                                                   std::optional<std::string> reason) {
  // Both ids are parsed before anything is sent, and they go into the body as numbers, not text.
  auto broadcaster = parse_kick_id(broadcaster_id);
  if (!broadcaster) co_return std::unexpected(std::move(broadcaster.error()));
  auto user = parse_kick_id(user_id);
  if (!user) co_return std::unexpected(std::move(user.error()));
  json::Value body = json::Value::object();
  body["broadcaster_user_id"] = *broadcaster;
  body["user_id"] = *user;
  if (seconds) {
    // Rounds up without adding to seconds first, which could overflow 32 bits: 60 s gives 1
    // minute, 61 s gives 2.
    const std::uint64_t minutes = *seconds / 60 + (*seconds % 60 != 0 ? 1 : 0);
    // The range is one minute to seven days. 0 s becomes 1 minute and stays a time-out, because it
    // is the absence of duration that makes a ban.
    body["duration"] = std::clamp<std::uint64_t>(minutes, 1, 10'080);
  }
  if (reason && !reason->empty()) body["reason"] = std::string(base::take_chars(*reason, 100));
  auto call = request("POST", "/public/v1/moderation/bans", {}, std::move(body));
  co_return co_await std::move(call);
}

async::Task<std::expected<std::vector<connector::CategoryMatch>, KickError>> KickApi::find_categories(std::string query) {
  // Trimmed before the cut, so outer blanks don't use up the 100 characters.
  const std::string q(base::take_chars(base::trim(query), 100));
  // A blank query gives an empty list with no request sent.
  if (q.empty()) co_return std::vector<connector::CategoryMatch>{};
  auto call = request("GET", "/public/v1/categories", {{"q", q}}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  std::vector<connector::CategoryMatch> out;
  const auto* data = connector::find_at(*answer, "/data");
  // A document without a data array, the null from request included, reads as no matches.
  if (data == nullptr || !data->is_array()) co_return out;
  for (const auto& row : *data) {
    // Counts the rows kept, so skipped ones don't use up the ten places.
    if (out.size() >= 10) break;
    if (!row.is_object()) continue;
    const auto* id = connector::find_at(row, "/id");
    auto name = connector::text_at(row, "/name");
    if (id == nullptr || !name) continue;
    std::string id_text;
    // The id may come as text or as a number: "15" and 15 both give 15. Any other type drops the
    // row.
    if (id->is_string()) {
      id_text = id->get<std::string>();
    } else if (id->is_number()) {
      id_text = json::value_to_text(*id);
    } else {
      continue;
    }
    out.push_back({std::move(id_text), std::move(*name), connector::text_at(row, "/thumbnail")});
  }
  co_return out;
}

async::Task<std::expected<json::Value, KickError>> KickApi::subscribe_events(std::string broadcaster_id) {
  auto broadcaster = parse_kick_id(broadcaster_id);
  if (!broadcaster) co_return std::unexpected(std::move(broadcaster.error()));
  json::Value events = json::Value::array();
  for (const char* name : {"chat.message.sent", "channel.followed", "channel.subscription.new",
                           "channel.subscription.renewal", "channel.subscription.gifts", "channel.reward.redemption.updated",
                           "livestream.status.updated", "moderation.banned", "kicks.gifted"}) {
    // Each name in the list is asked for at version 1, and all of them go out in one request.
    events.push_back(json::Value{{"name", name}, {"version", 1}});
  }
  json::Value body = json::Value::object();
  body["broadcaster_user_id"] = *broadcaster;
  body["events"] = std::move(events);
  body["method"] = "webhook";
  auto call = request("POST", "/public/v1/events/subscriptions", {}, std::move(body));
  co_return co_await std::move(call);
}

}  // namespace corvalith::kick
