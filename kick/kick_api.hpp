// The client of Kick's public API (v1): the Kick sign-in, kept fresh (a
// renewal through the refresher, one at a time, saved to the keychain with
// retries), every request sent with it, and Kick's answers turned into a JSON
// document or a `KickError`. Callers read what they need from the document.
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
#include <variant>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "connector/http/form_encoding.hpp"
#include "connector/http/http_client.hpp"
#include "store/secrets/saved_sign_in.hpp"

namespace corvalith::kick {

using KickTokens = store::KickTokens;

namespace kick_error {
struct Unreachable { std::string text; bool operator==(const Unreachable&) const = default; };
struct SignInNeeded { bool operator==(const SignInNeeded&) const = default; };
struct RateLimited { std::uint64_t seconds = 0; bool operator==(const RateLimited&) const = default; };
struct Refused { std::string message; bool operator==(const Refused&) const = default; };
struct Forbidden { std::string message; bool operator==(const Forbidden&) const = default; };
struct MissingScope { std::string text; bool operator==(const MissingScope&) const = default; };
}  // namespace kick_error

struct KickError : std::variant<kick_error::Unreachable, kick_error::SignInNeeded, kick_error::RateLimited,
                                kick_error::Refused, kick_error::Forbidden, kick_error::MissingScope> {
  using variant::variant;
  using Unreachable = kick_error::Unreachable;
  using SignInNeeded = kick_error::SignInNeeded;
  using RateLimited = kick_error::RateLimited;
  using Refused = kick_error::Refused;
  using Forbidden = kick_error::Forbidden;
  using MissingScope = kick_error::MissingScope;
};

[[nodiscard]] std::string to_text(const KickError& e);

// Renews a sign-in from its refresh token (through the relay).
using KickRefresher = std::function<async::Task<std::expected<KickTokens, KickError>>(std::string refresh_token)>;
using KickSaver = std::function<std::expected<void, std::string>(const KickTokens&)>;

// Decimal digits after at most one "+", within 64 bits; else Refused
// "\"abc\" isn't a Kick user id".
[[nodiscard]] std::expected<std::uint64_t, KickError> parse_kick_id(std::string_view text);

class KickApi {
 public:
  KickApi(std::string base, KickTokens tokens, KickRefresher refresher, KickSaver saver,
          connector::http::ClientOptions http_options = {});

  [[nodiscard]] async::Task<std::expected<json::Value, KickError>> request(std::string method, std::string path,
                                                                         connector::http::QueryPairs query,
                                                                         std::optional<json::Value> body);
  // A ban without seconds, a time-out in whole minutes with them.
  [[nodiscard]] async::Task<std::expected<json::Value, KickError>> post_ban(std::string broadcaster_id,
                                                                          std::string user_id,
                                                                          std::optional<std::uint32_t> seconds,
                                                                          std::optional<std::string> reason);
  [[nodiscard]] async::Task<std::expected<std::vector<connector::CategoryMatch>, KickError>> find_categories(
      std::string query);
  [[nodiscard]] async::Task<std::expected<json::Value, KickError>> subscribe_events(std::string broadcaster_id);

  void retry_sign_in_save(const KickTokens& tokens);
  [[nodiscard]] std::string fmt() const { return "KickApi { base: \"" + base_ + "\", .. }"; }

  // Tests: the monotonic clock of the save retries.
  void set_clock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }

 private:
  async::Task<std::expected<std::string, KickError>> choose_token();
  async::Task<std::expected<KickTokens, KickError>> renew_sign_in(const KickTokens& current);
  void save_sign_in(const KickTokens& tokens);

  std::string base_;
  connector::http::Client http_;
  async::Mutex tokens_lock_;
  KickTokens tokens_;
  KickRefresher refresher_;
  KickSaver saver_;
  std::mutex save_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_save_attempt_;
  std::atomic<bool> save_pending_{false};
  std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace corvalith::kick
