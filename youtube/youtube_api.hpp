// The Data API client of one connected YouTube channel, shared by the
// connector, the live chat watcher and every running operation: the tokens
// (refreshed before they run out or after a refusal, one refresh at a time,
// saved through the host's sink with retries), one request path with one new
// attempt after a 401, the paged lists with a one-minute cache that a write
// to broadcasts or streams drops, the daily-quota pause, and the small state
// the other operations keep (active broadcasts, the poll snapshot, ban ids,
// broadcast memos, reserved stream names). No token reaches a log.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "connector/http/form_encoding.hpp"
#include "connector/http/http_client.hpp"
#include "youtube/youtube_error.hpp"

namespace corvalith::youtube {

struct YoutubeEndpoints {
  std::string auth_url;
  std::string token_url;
  std::string api_base;  // ends in "/youtube/v3"
  std::string grpc_url;
  bool operator==(const YoutubeEndpoints&) const = default;
};
[[nodiscard]] YoutubeEndpoints youtube_default_endpoints();

struct YoutubeApp {
  std::string client_id;
  std::string client_secret;
};

struct YoutubeTokens {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;  // Unix ms
  bool operator==(const YoutubeTokens&) const = default;
};
CORVALITH_JSON_RECORD(YoutubeTokens);

// A 2xx answer of Google's token endpoint; "refresh_token" null counts as absent.
struct GoogleTokenAnswer {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::int64_t expires_in = 0;  // seconds
};
CORVALITH_JSON_RECORD(GoogleTokenAnswer);

// Stores refreshed tokens (the keychain entry "youtube-tokens").
using TokenSink = std::function<std::expected<void, std::string>(const YoutubeTokens&)>;

// now + clamp(expires_in, 600 s, 86 400 s).
[[nodiscard]] std::int64_t youtube_expires_at(std::int64_t now_ms, std::int64_t expires_in_s);

// What the connector made itself for one picture, counted for ten minutes.
struct BroadcastMemo {
  std::optional<std::string> broadcast_id;
  std::string stream_id;
  std::int64_t broadcast_made_at_ms = 0;
  std::optional<json::Value> stream;
  std::int64_t stream_made_at_ms = 0;
};
inline constexpr std::int64_t kMemoWindowMs = 600'000;

struct PollSnapshot {
  std::string poll_id;
  std::vector<std::uint64_t> counts;
  bool ended = false;
  bool operator==(const PollSnapshot&) const = default;
};

enum class Privacy : std::uint8_t { Private, Unlisted, Public };
[[nodiscard]] std::string_view privacy_text(Privacy p) noexcept;

class Api {
 public:
  Api(connector::http::Client http, YoutubeEndpoints endpoints, YoutubeApp app, YoutubeTokens tokens, TokenSink sink);

  [[nodiscard]] async::Task<std::expected<std::string, YoutubeError>> current_access_token();
  [[nodiscard]] async::Task<std::expected<std::string, YoutubeError>> refresh_after_rejection(std::string refused);

  // JSON null for a 204 answer.
  [[nodiscard]] async::Task<std::expected<json::Value, YoutubeError>> send_api_request(
      std::string method, std::string path, connector::http::QueryPairs query, std::optional<json::Value> body);
  // {"items": [...]} of all pages up to the limit.
  [[nodiscard]] async::Task<std::expected<json::Value, YoutubeError>> list_all_pages(std::string path,
                                                                                   connector::http::QueryPairs query,
                                                                                   unsigned page_limit, bool fresh);

  void set_quota_pause(std::chrono::milliseconds length);
  [[nodiscard]] std::optional<std::chrono::milliseconds> quota_pause_left();
  void clear_quota_pause();
  // The quota pause for a used-up quota, then the converted error.
  [[nodiscard]] core::ConnectorError connector_error_noting_quota(YoutubeError e);

  // The active broadcast list (live chat watcher and viewer count).
  void remember_active_broadcasts(std::vector<std::string> ids);
  void forget_active_broadcasts();
  [[nodiscard]] std::vector<std::string> cached_broadcast_ids();
  [[nodiscard]] bool claim_broadcast_relist();
  void clear_broadcast_refresh();

  [[nodiscard]] std::optional<PollSnapshot> latest_poll(std::string_view poll_id);
  bool store_poll(PollSnapshot snapshot);

  void remember_ban(std::string user_id, std::string ban_id);
  [[nodiscard]] std::optional<std::string> take_ban(const std::string& user_id);

  void set_reserved_names(std::set<std::string> names);
  [[nodiscard]] std::set<std::string> copy_reserved_names() const;

  [[nodiscard]] Privacy new_broadcast_privacy() const { return privacy_(); }
  void set_privacy_provider(std::function<Privacy()> provider) { privacy_ = std::move(provider); }

  // Held across a list and the memo's update so no broadcast or key is made twice.
  async::Mutex main_memo_lock;
  BroadcastMemo main_memo;  // under main_memo_lock
  async::Mutex vertical_memo_lock;
  BroadcastMemo vertical_memo;  // under vertical_memo_lock

  [[nodiscard]] const YoutubeEndpoints& endpoints() const { return endpoints_; }
  [[nodiscard]] const connector::http::Client& http() const { return http_; }
  [[nodiscard]] std::string fmt() const { return "Api { api: \"" + endpoints_.api_base + "\", .. }"; }

  std::int64_t cache_ttl_ms = 60'000;

  // Tests: the monotonic clock of the save retries, pauses and lists.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

 private:
  async::Task<std::expected<YoutubeTokens, YoutubeError>> request_google_token(const YoutubeTokens& current);
  void save_tokens(const YoutubeTokens& tokens);
  // A refresh while the token lock is held.
  async::Task<std::expected<std::string, YoutubeError>> refresh_locked();

  connector::http::Client http_;
  YoutubeEndpoints endpoints_;
  YoutubeApp app_;
  async::Mutex tokens_lock_;
  YoutubeTokens tokens_;  // under tokens_lock_
  // Google refused the refresh token: every later use fails at once rather
  // than asking Google again, until a new sign-in builds a new client.
  bool signed_out_ = false;  // under tokens_lock_
  TokenSink sink_;
  std::atomic<bool> tokens_unsaved_{false};
  std::mutex save_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_save_attempt_;

  std::mutex cache_mutex_;
  std::map<std::string, std::pair<std::int64_t, json::Value>> cache_;
  std::atomic<std::uint64_t> cache_generation_{0};

  std::mutex pause_mutex_;
  std::optional<std::chrono::steady_clock::time_point> quota_pause_;

  std::mutex broadcasts_mutex_;
  std::vector<std::string> active_ids_;
  std::optional<std::chrono::steady_clock::time_point> active_stored_at_;
  std::optional<std::chrono::steady_clock::time_point> active_refreshed_at_;

  std::mutex poll_mutex_;
  std::optional<PollSnapshot> poll_;
  std::mutex bans_mutex_;
  std::map<std::string, std::string> ban_ids_;
  mutable std::mutex names_mutex_;
  std::set<std::string> reserved_names_;
  std::function<Privacy()> privacy_ = [] { return Privacy::Public; };
};

inline constexpr std::chrono::seconds kActiveBroadcastsTtl{300};

}  // namespace corvalith::youtube
