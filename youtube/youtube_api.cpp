/*
 * Sends requests to the YouTube Data API with a bearer token and keeps that token usable.
 * send_api_request takes its token from current_access_token, and list_all_pages calls
 * send_api_request page by page, so a listing can trigger a refresh too. Token state is read and
 * changed under tokens_lock_, which stays held across the refresh request, so callers arriving
 * meanwhile wait and then find the new token. The remaining state is grouped behind separate
 * mutexes that are not held across a co_await.
 */
#include "youtube/youtube_api.hpp"

#include <algorithm>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::youtube {

CORVALITH_JSON_RECORD_FORM(YoutubeTokens, "YoutubeTokens", json::field("access_token", &YoutubeTokens::access_token),
                           json::field("refresh_token", &YoutubeTokens::refresh_token),
                           json::field("expires_at", &YoutubeTokens::expires_at));

// Google may leave out refresh_token, so it alone carries kDefault; request_google_token then
// carries the current one over.
CORVALITH_JSON_RECORD_FORM(GoogleTokenAnswer, "TokenResponse",
                           json::field("access_token", &GoogleTokenAnswer::access_token),
                           json::field("refresh_token", &GoogleTokenAnswer::refresh_token, json::kDefault),
                           json::field("expires_in", &GoogleTokenAnswer::expires_in));

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::token"};
// Five minutes. A token that expires at 1'000'000 ms is handed out up to 699'999 and refreshed
// from 700'000 on.
constexpr std::int64_t kRefreshMarginMs = 300'000;

bool is_write_to_live(std::string_view method, std::string_view path) {
  // A prefix match, so "/liveBroadcasts/bind" counts as well, while a write to "/videos" leaves
  // the cache alone.
  return method != "GET" && (path.starts_with("/liveBroadcasts") || path.starts_with("/liveStreams"));
}

}  // namespace

YoutubeEndpoints youtube_default_endpoints() {
  return {"https://accounts.google.com/o/oauth2/v2/auth", "https://oauth2.googleapis.com/token",
          "https://www.googleapis.com/youtube/v3", "https://youtube.googleapis.com"};
}

std::int64_t youtube_expires_at(std::int64_t now_ms, std::int64_t expires_in_s) {
  // An answer of 100 s counts as 600 s, giving now + 600'000 ms. The lower bound lies above
  // kRefreshMarginMs, so a new token isn't due for refresh at once. Clamping before the
  // multiplication keeps a huge expires_in from overflowing.
  return now_ms + std::clamp<std::int64_t>(expires_in_s, 600, 86'400) * 1000;
}

std::string_view privacy_text(Privacy p) noexcept {
  switch (p) {
    case Privacy::Private: return "private";
    case Privacy::Unlisted: return "unlisted";
    case Privacy::Public: return "public";
  }
  // Reached only by a value outside the enumerators, which then gets the most restrictive setting.
  return "private";
}

Api::Api(connector::http::Client http, YoutubeEndpoints endpoints, YoutubeApp app, YoutubeTokens tokens, TokenSink sink)
    : http_(std::move(http)), endpoints_(std::move(endpoints)), app_(std::move(app)), tokens_(std::move(tokens)),
      sink_(std::move(sink)) {}

// An empty sink counts as a successful save. A failure isn't returned to the caller: it only sets
// tokens_unsaved_, which makes current_access_token try again later.
void Api::save_tokens(const YoutubeTokens& tokens) {
  auto saved = sink_ ? sink_(tokens) : std::expected<void, std::string>{};
  if (saved) {
    tokens_unsaved_.store(false);
    return;
  }
  // exchange returns the former value, so a run of failures is logged once; a successful save
  // resets the flag and the next failure is logged again.
  if (!tokens_unsaved_.exchange(true)) {
    base::log_error(kLog, "couldn't save the new YouTube sign-in; it's kept for this session, saving is retried error={}",
                    saved.error());
  }
}

// Saves the new tokens but leaves tokens_ to refresh_locked. `current` refers to tokens_ and is
// read again after the co_await, so tokens_lock_ must stay held until this finishes.
async::Task<std::expected<YoutubeTokens, YoutubeError>> Api::request_google_token(const YoutubeTokens& current) {
  connector::http::Request r{
      .method = "POST",
      .url = endpoints_.token_url,
      .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
      .body = connector::http::form_text({{"client_id", app_.client_id},
                                          {"client_secret", app_.client_secret},
                                          {"refresh_token", current.refresh_token},
                                          {"grant_type", "refresh_token"}}),
  };
  auto answer = co_await http_.send(std::move(r));
  if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
  if (answer->status >= 200 && answer->status <= 299) {
    auto read = json::from_text<GoogleTokenAnswer>(answer->body);
    // An unreadable 2xx answer is Unreachable rather than SignInNeeded, so the client isn't marked
    // as signed out and a later call asks again.
    if (!read) co_return std::unexpected(YoutubeError::Unreachable{redact_secrets(json::to_text(read.error()))});
    // Without a new refresh token the current one is kept; otherwise the next refresh would have
    // nothing to send.
    YoutubeTokens next{std::move(read->access_token), read->refresh_token.value_or(current.refresh_token),
                       youtube_expires_at(base::now_unix_ms(), read->expires_in)};
    save_tokens(next);
    co_return next;
  }
  // SignInNeeded ends this client's use for good, so the status alone isn't enough: the body must
  // be a JSON object with an "error" member. An HTML page sent with a 400 counts as a passing
  // failure instead.
  if (answer->status == 400 || answer->status == 401) {
    auto body = json::parse_value(answer->body);
    if (body && body->is_object() && body->contains("error")) co_return std::unexpected(YoutubeError::SignInNeeded{});
    co_return std::unexpected(YoutubeError::Unreachable{"the sign-in server sent an unexpected answer"});
  }
  co_return std::unexpected(youtube_error_from_response(*answer));
}

// The caller must hold tokens_lock_. On failure tokens_ stays as it was.
async::Task<std::expected<std::string, YoutubeError>> Api::refresh_locked() {
  if (signed_out_) co_return std::unexpected(YoutubeError::SignInNeeded{});
  auto requesting = request_google_token(tokens_);
  auto next = co_await std::move(requesting);
  if (!next) {
    // Only a refusal by Google is remembered; after transport errors or a 503 the next call may
    // try again.
    if (std::holds_alternative<YoutubeError::SignInNeeded>(next.error())) signed_out_ = true;
    co_return std::unexpected(std::move(next.error()));
  }
  tokens_ = std::move(*next);
  co_return tokens_.access_token;
}

// A caller that waited here during another's refresh sees the new expires_at and returns without a
// second request.
async::Task<std::expected<std::string, YoutubeError>> Api::current_access_token() {
  auto guard = co_await tokens_lock_.lock();
  if (!signed_out_ && base::now_unix_ms() < tokens_.expires_at - kRefreshMarginMs) {
    // An earlier save failed. There is no timer, so the retry rides on token use: the first use
    // tries at once, later ones at least 30 s apart. The token is returned whatever the outcome,
    // as it works without being stored.
    if (tokens_unsaved_.load()) {
      std::lock_guard lock(save_mutex_);
      const auto now = clock();
      // A clock reading before the last attempt also allows a retry; otherwise the negative
      // difference would block saving until the clock caught up.
      if (!last_save_attempt_ || now < *last_save_attempt_ || now - *last_save_attempt_ >= std::chrono::seconds(30)) {
        last_save_attempt_ = now;
        save_tokens(tokens_);
      }
    }
    co_return tokens_.access_token;
  }
  auto refreshing = refresh_locked();
  co_return co_await std::move(refreshing);
}

async::Task<std::expected<std::string, YoutubeError>> Api::refresh_after_rejection(std::string refused) {
  auto guard = co_await tokens_lock_.lock();
  // `refused` is the token that got the 401. If tokens_ already holds another, a parallel call has
  // refreshed: of four requests refused with access-1, the first fetches access-2 and the other
  // three take it from here.
  if (!signed_out_ && tokens_.access_token != refused) co_return tokens_.access_token;
  auto refreshing = refresh_locked();
  co_return co_await std::move(refreshing);
}

async::Task<std::expected<json::Value, YoutubeError>> Api::send_api_request(std::string method, std::string path,
                                                                          connector::http::QueryPairs query,
                                                                          std::optional<json::Value> body) {
  auto getting = current_access_token();
  auto token = co_await std::move(getting);
  if (!token) co_return std::unexpected(std::move(token.error()));
  // Done after the token is at hand, so a call that fails for lack of one keeps the cache.
  // Clearing alone would miss a listing that is still fetching pages; the raised generation tells
  // it not to store its result.
  if (is_write_to_live(method, path)) {
    cache_generation_.fetch_add(1);
    std::lock_guard lock(cache_mutex_);
    cache_.clear();
  }
  // The request is built anew on each pass, since send consumes it and the second pass carries a
  // different token.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    connector::http::Request r{.method = method,
                               .url = connector::http::with_query(endpoints_.api_base + path, query),
                               .headers = {{"Authorization", "Bearer " + *token, true}}};
    if (body) {
      r.headers.push_back({"Content-Type", "application/json"});
      r.body = json::value_to_text(*body);
    }
    auto answer = co_await http_.send(std::move(r));
    if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
    // Only the first 401 leads to a refresh. A second one goes through youtube_error_from_response
    // and doesn't set signed_out_.
    if (answer->status == 401 && attempt == 1) {
      auto refreshing = refresh_after_rejection(*token);
      auto next = co_await std::move(refreshing);
      if (!next) co_return std::unexpected(std::move(next.error()));
      *token = std::move(*next);
      continue;
    }
    // A 204 has no body, and parsing the empty text would turn a success into an error.
    if (answer->status == 204) co_return json::Value();
    if (answer->status >= 200 && answer->status <= 299) {
      auto parsed = json::parse_value(answer->body);
      if (!parsed) co_return std::unexpected(YoutubeError::Unreachable{redact_secrets(json::to_text(parsed.error()))});
      co_return std::move(*parsed);
    }
    co_return std::unexpected(youtube_error_from_response(*answer));
  }
  co_return std::unexpected(YoutubeError::SignInNeeded{});
}

async::Task<std::expected<json::Value, YoutubeError>> Api::list_all_pages(std::string path, connector::http::QueryPairs query,
                                                                        unsigned page_limit, bool fresh) {
  // The raw page_limit is part of the key, so a short listing is never served for a longer one:
  // "/liveBroadcasts?part=id&maxResults=50&5". Limits 0 and 1 both fetch one page but are cached
  // apart.
  const std::string key = path + "?" + connector::http::form_text(query) + "&" + std::to_string(page_limit);
  // `fresh` skips only the lookup; the new result still replaces the cached one.
  if (!fresh) {
    std::lock_guard lock(cache_mutex_);
    if (auto it = cache_.find(key); it != cache_.end() && base::now_unix_ms() - it->second.first < cache_ttl_ms) {
      co_return it->second.second;
    }
  }
  // Must be read before the first page is requested, so that a write during the listing shows as a
  // difference below.
  const std::uint64_t generation = cache_generation_.load();
  json::Value items = json::Value::array();
  std::set<std::string> seen;
  std::optional<std::string> token;
  const unsigned limit = page_limit == 0 ? 1 : page_limit;
  for (unsigned pages = 1;; ++pages) {
    auto q = query;
    if (token) q.emplace_back("pageToken", *token);
    auto listing = send_api_request("GET", path, std::move(q), std::nullopt);
    auto answer = co_await std::move(listing);
    // A failed page discards the items gathered so far and stores nothing.
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    // An answer that isn't an object ends the listing normally: the items so far are returned and
    // cached.
    if (!answer->is_object()) break;
    if (const auto it = answer->find("items"); it != answer->end() && it->is_array()) {
      for (auto& item : *it) items.push_back(std::move(item));
    }
    auto next = connector::text_at(*answer, "/nextPageToken");
    // Stops on a missing token, a repeated one or the limit. With pages answering p2, p3, p2 the
    // second p2 is already in `seen`, so the listing ends after three requests instead of
    // circling.
    if (!next || !seen.insert(*next).second || pages >= limit) break;
    token = std::move(next);
  }
  json::Value result = json::Value::object();
  result["items"] = std::move(items);
  // A cache_ttl_ms below 1 turns storing off.
  if (cache_ttl_ms >= 1 && cache_generation_.load() == generation) {
    std::lock_guard lock(cache_mutex_);
    cache_[key] = {base::now_unix_ms(), result};
  }
  co_return result;
}

void Api::set_quota_pause(std::chrono::milliseconds length) {
  std::lock_guard lock(pause_mutex_);
  quota_pause_ = clock() + length;
}

// The pause is only a note: send_api_request doesn't consult it, so callers that want to hold back
// ask here. An elapsed pause is cleared on the way, and a rest under 1 ms comes back as 0 ms, not
// as nullopt.
std::optional<std::chrono::milliseconds> Api::quota_pause_left() {
  std::lock_guard lock(pause_mutex_);
  if (!quota_pause_) return std::nullopt;
  const auto now = clock();
  if (now >= *quota_pause_) {
    quota_pause_.reset();
    return std::nullopt;
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(*quota_pause_ - now);
}

void Api::clear_quota_pause() {
  std::lock_guard lock(pause_mutex_);
  quota_pause_.reset();
}

core::ConnectorError Api::connector_error_noting_quota(YoutubeError e) {
  if (std::holds_alternative<YoutubeError::QuotaUsedUp>(e)) {
    // The same wait sets the pause and goes into the error, cut to whole seconds: 8 h plus 42 s
    // gives 28'842.
    const auto wait = until_pacific_midnight(base::now_unix_ms(), quota_extra_seconds());
    set_quota_pause(wait);
    return core::ConnectorError::RateLimited{core::Platform::Youtube, static_cast<std::uint64_t>(wait.count() / 1000)};
  }
  return connector_error_from_youtube(std::move(e));
}

void Api::remember_active_broadcasts(std::vector<std::string> ids) {
  std::vector<std::string> clean;
  for (auto& id : ids) {
    std::string t(base::trim(id));
    if (!t.empty() && std::find(clean.begin(), clean.end(), t) == clean.end()) clean.push_back(std::move(t));
  }
  std::lock_guard lock(broadcasts_mutex_);
  if (clean.empty()) {
    active_stored_at_.reset();
    active_refreshed_at_.reset();
  } else {
    // Must be worked out before the timestamp and list are overwritten. An unchanged list keeps
    // the relist window running; a changed one, in content or order, opens it for the next claim.
    const bool same = clean == active_ids_ && active_stored_at_.has_value();
    active_stored_at_ = clock();
    if (!same) active_refreshed_at_.reset();
  }
  active_ids_ = std::move(clean);
}

void Api::forget_active_broadcasts() {
  std::lock_guard lock(broadcasts_mutex_);
  active_ids_.clear();
  active_stored_at_.reset();
  active_refreshed_at_.reset();
}

std::vector<std::string> Api::cached_broadcast_ids() {
  std::lock_guard lock(broadcasts_mutex_);
  if (!active_ids_.empty() && active_stored_at_) {
    const auto now = clock();
    // A clock that went backwards counts as no time passed.
    const auto elapsed = now < *active_stored_at_ ? std::chrono::steady_clock::duration::zero() : now - *active_stored_at_;
    if (elapsed < kActiveBroadcastsTtl) return active_ids_;
  }
  // Leaves active_refreshed_at_ alone, so expiry of the list doesn't allow an early relist.
  active_ids_.clear();
  active_stored_at_.reset();
  return {};
}

// Check and mark happen under one lock, so of several callers only one gets true per window. The
// claim counts before any listing is made; clear_broadcast_refresh gives it back.
bool Api::claim_broadcast_relist() {
  std::lock_guard lock(broadcasts_mutex_);
  const auto now = clock();
  if (active_refreshed_at_ && now - *active_refreshed_at_ < kActiveBroadcastsTtl) return false;
  active_refreshed_at_ = now;
  return true;
}

void Api::clear_broadcast_refresh() {
  std::lock_guard lock(broadcasts_mutex_);
  active_refreshed_at_.reset();
}

std::optional<PollSnapshot> Api::latest_poll(std::string_view poll_id) {
  std::lock_guard lock(poll_mutex_);
  if (poll_ && poll_->poll_id == poll_id) return poll_;
  return std::nullopt;
}

bool Api::store_poll(PollSnapshot snapshot) {
  std::lock_guard lock(poll_mutex_);
  // A late running snapshot can't reopen a poll that has ended. A different poll_id replaces the
  // stored poll in either state.
  if (poll_ && poll_->poll_id == snapshot.poll_id && poll_->ended && !snapshot.ended) return false;
  poll_ = std::move(snapshot);
  return true;
}

void Api::remember_ban(std::string user_id, std::string ban_id) {
  std::lock_guard lock(bans_mutex_);
  ban_ids_[std::move(user_id)] = std::move(ban_id);
}

// Removes the id as it hands it out, so a second call returns nullopt; a caller that wants it kept
// must pass it to remember_ban again.
std::optional<std::string> Api::take_ban(const std::string& user_id) {
  std::lock_guard lock(bans_mutex_);
  auto it = ban_ids_.find(user_id);
  if (it == ban_ids_.end()) return std::nullopt;
  std::string id = std::move(it->second);
  ban_ids_.erase(it);
  return id;
}

void Api::set_reserved_names(std::set<std::string> names) {
  std::lock_guard lock(names_mutex_);
  // After the swap the old set sits in the parameter and is freed once the mutex is released.
  reserved_names_.swap(names);
}

std::set<std::string> Api::copy_reserved_names() const {
  std::lock_guard lock(names_mutex_);
  return reserved_names_;
}

}  // namespace corvalith::youtube
