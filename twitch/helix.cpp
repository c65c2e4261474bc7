/*
 * Builds the shared Helix handle and sends requests through it. A request loops until it yields a
 * document or an error: a short rate limit or a first rejected token leads to another round,
 * anything else ends it. The count of rejections after a renewal lives in the shared `Auth`, so it
 * carries over from one call to the next.
 */
#include "twitch/helix.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/time.hpp"

namespace corvalith::twitch {

namespace {
constexpr base::LogTarget kLog{"corvalith_twitch::helix"};
constexpr std::chrono::milliseconds kLongestPause{5000};
constexpr std::chrono::milliseconds kWaitAfterRenewal{400};
}  // namespace

// Every pointer is filled here, and the functions below dereference them without a null check.
Helix new_helix(std::shared_ptr<Auth> auth) {
  return Helix{std::move(auth), std::make_shared<Locked<std::optional<IngestChoice>>>(), kIngestKeep,
               std::make_shared<Locked<std::optional<std::string>>>(), std::make_shared<std::atomic<bool>>(false)};
}

std::string fmt(const Helix& helix) {
  const auto ingest = helix.ingest->get();
  const auto type = helix.broadcaster_type->get();
  return "Helix { auth: " + helix.auth->fmt() + ", ingest: " + (ingest ? "Some(\"" + ingest->address + "\")" : "None") +
         ", ingest_keep: " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(helix.ingest_keep).count()) +
         "s, broadcaster_type: " + (type ? "Some(\"" + *type + "\")" : "None") +
         ", poll_scope_missing: " + (helix.poll_scope_missing->load() ? "true" : "false") + " }";
}

// Stores an empty string rather than no value, so "known to have no type" stays distinct from "not
// looked up yet".
void clear_broadcaster_type(const Helix& helix) { helix.broadcaster_type->set(std::string()); }

async::Task<HelixResult> send_helix_request(const Helix& helix, std::string method, std::string path,
                                            connector::http::QueryPairs query, std::optional<json::Value> body) {
  // This copy keeps the `Auth` alive across the suspensions below, since `helix` is only a
  // reference.
  const auto auth = helix.auth;
  auto token = co_await auth->valid_access_token();
  if (!token) co_return std::unexpected(std::move(token.error()));
  std::string current = std::move(*token);
  bool renewed = false;
  std::uint32_t pauses = 0;
  for (;;) {
    // Rebuilt each round because sending consumes the request and the token may have changed.
    connector::http::Request request;
    request.method = method;
    request.url = connector::http::with_query(auth->endpoints().helix_base + path, query);
    request.headers = {{"Client-Id", auth->client_id()}, {"Authorization", "Bearer " + current, true}};
    if (body) {
      request.headers.push_back({"Content-Type", "application/json"});
      request.body = json::value_to_text(*body);
    }
    auto answer = co_await auth->http().send(std::move(request));
    if (!answer) co_return std::unexpected(transport_error_to_twitch(answer.error()));
    const int status = answer->status;
    if (status == 429) {
      TwitchError e = twitch_error_from_response(*answer, base::now_unix_ms());
      const auto* limited = std::get_if<TwitchError::RateLimited>(&e);
      // `pauses` is 0, then 1, at the two permitted waits; a third 429 is returned to the caller,
      // as is a wait above 5 s.
      if (limited && limited->wait <= kLongestPause && pauses <= 1) {
        ++pauses;
        base::log_debug(kLog, "Twitch asked for a pause; trying again wait={}ms path={}", limited->wait.count(), path);
        co_await async::sleep_for(limited->wait);
        continue;
      }
      co_return std::unexpected(std::move(e));
    }
    if (status == 401) {
      TwitchError e = twitch_error_from_response(*answer, base::now_unix_ms());
      // A new token wouldn't add the scope, so this leaves before a renewal is spent.
      if (std::holds_alternative<TwitchError::MissingScope>(e)) co_return std::unexpected(std::move(e));
      if (!renewed) {
        auto replaced = co_await auth->replace_rejected_token(current);
        if (!replaced) co_return std::unexpected(std::move(replaced.error()));
        current = std::move(*replaced);
        renewed = true;
        co_await async::sleep_for(kWaitAfterRenewal);
        continue;
      }
      // A renewed token refused again: a passing problem the first two times in a row.
      const std::uint32_t before = auth->rejections_after_refresh.fetch_add(1);
      if (before <= 1) co_return std::unexpected(TwitchError::Unreachable{"Twitch didn't accept a fresh sign-in yet"});
      co_return std::unexpected(TwitchError::SignInAgain{});
    }
    if (status < 200 || status > 299) co_return std::unexpected(twitch_error_from_response(*answer, base::now_unix_ms()));
    // Any 2xx answer breaks the row of rejections, even if its body then fails to parse.
    auth->rejections_after_refresh.store(0);
    // A 204 has no body, and parsing the empty text would turn success into an error.
    if (status == 204) co_return json::Value();
    auto parsed = json::parse_value(answer->body);
    if (!parsed) co_return std::unexpected(TwitchError::Unreachable{json::to_text(parsed.error())});
    co_return std::move(*parsed);
  }
}

}  // namespace corvalith::twitch
