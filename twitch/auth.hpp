// The sign-in of one Twitch account: its tokens behind one asynchronous lock,
// the application's client id and Twitch's addresses. Every Helix request asks
// it for a token that is good for five more minutes, and for a replacement when
// Twitch refuses one; one renewal runs at a time and callers that waited for it
// take its token. Each renewed pair goes to the save callback (the keychain);
// when saving fails the pair is used for the run and saving is tried again.
// Tokens never appear in a log or in the debug form.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "twitch/twitch_error.hpp"

namespace corvalith::twitch {

using Tokens = store::Tokens;

struct TwitchEndpoints {
  std::string oauth_base;    // no path; the token endpoint is "/oauth2/token" under it
  std::string helix_base;    // ends in "/helix"
  std::string eventsub_url;  // "wss://.../ws"
  std::string ingest_base;   // no path; the directory is "/ingests" under it
  bool operator==(const TwitchEndpoints&) const = default;
};

[[nodiscard]] TwitchEndpoints default_twitch_endpoints();

// Stores a pair durably; an error text when it couldn't.
using TokenSaver = std::function<std::expected<void, std::string>(const Tokens&)>;

// now + clamp(expires_in, 600 s, 365 days), in Unix ms.
[[nodiscard]] std::int64_t twitch_expires_at(std::int64_t now_ms, std::int64_t expires_in_s);

// A 2xx answer of the token endpoint (access_token, refresh_token and
// expires_in required, scope optional); a body that doesn't read is
// `Unreachable` with the reader's text.
[[nodiscard]] std::expected<Tokens, TwitchError> tokens_from_answer(std::string_view body, std::int64_t now_ms);

inline constexpr std::int64_t kRenewMarginMs = 300'000;
inline constexpr std::chrono::seconds kSaveRetrySpacing{30};

class Auth {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static std::shared_ptr<Auth> create(TwitchEndpoints endpoints, std::string client_id, Tokens tokens,
                                      TokenSaver save, connector::http::ClientOptions http_options = {});

  // A token good for five more minutes, renewing first when it isn't.
  [[nodiscard]] async::Task<std::expected<std::string, TwitchError>> valid_access_token();
  // After Twitch refused `refused` with 401: renews when it is still the stored
  // token, else hands out the newer one another caller got.
  [[nodiscard]] async::Task<std::expected<std::string, TwitchError>> replace_rejected_token(std::string refused);
  // Empty when the sign-in recorded none.
  [[nodiscard]] async::Task<std::vector<std::string>> granted_scopes();

  [[nodiscard]] const TwitchEndpoints& endpoints() const { return endpoints_; }
  [[nodiscard]] const std::string& client_id() const { return client_id_; }
  [[nodiscard]] const connector::http::Client& http() const { return http_; }
  // "Auth { client_id: "...", .. }": nothing secret.
  [[nodiscard]] std::string fmt() const;

  // 401s that came back even with a renewed token (Helix's count).
  std::atomic<std::uint32_t> rejections_after_refresh{0};

  // Tests: the monotonic clock of the save retries.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  Auth(TwitchEndpoints endpoints, std::string client_id, Tokens tokens, TokenSaver save,
       connector::http::ClientOptions http_options);

 private:
  async::Task<std::expected<Tokens, TwitchError>> refresh_tokens(const Tokens& stored);
  async::Task<std::expected<Tokens, TwitchError>> request_token_refresh(std::string refresh_token);
  void save_tokens(const Tokens& tokens);
  void retry_pending_save(const Tokens& tokens);

  TwitchEndpoints endpoints_;
  std::string client_id_;
  connector::http::Client http_;
  TokenSaver save_;
  async::Mutex tokens_lock_;
  Tokens tokens_;  // only under tokens_lock_
  std::mutex retry_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_save_retry_;
  std::atomic<bool> save_pending_{false};
  // Twitch refused the refresh token: every later use fails at once instead of
  // asking again, so a dead sign-in is one sign-out, not a loop of renewals.
  bool signed_out_ = false;  // only under tokens_lock_
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace corvalith::twitch
