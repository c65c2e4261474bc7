// Tests only: a fake Twitch (Helix, the token endpoint, the ingest directory)
// on 127.0.0.1 over TLS, answering each "METHOD /path" with the test's
// function, and an `Auth` pointed at it whose saves are recorded.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "connector/testing/fake_platform.hpp"
#include "twitch/auth.hpp"
#include "twitch/helix.hpp"

namespace corvalith::twitch::testing {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// Keeps a table of routes that a test fills with `on` and the server consults for each request.
// One mutex guards the routes, the recorded saves and the failure switch, because requests can
// arrive while the test is changing them. The `Auth` objects it hands out call back into this
// object when they save, so it must outlive them.
class FakeTwitch {
 public:
  using Route = std::function<FakeReply(const FakeRequest&)>;

  FakeTwitch()
      : server_(&ca_, [this](const FakeRequest& r) {
          // The route is copied under the lock and called after its release. A route may therefore
          // call `on` or `saved` itself without deadlocking on the non-recursive mutex.
          Route route;
          {
            std::lock_guard lock(mutex_);
            auto it = routes_.find(r.method + " " + r.path());
            if (it != routes_.end()) route = it->second;
          }
          return route ? route(r) : FakeReply::json(404, R"({"message":"no such route"})");
        }) {}

  // Registering the same key again replaces the earlier route. Helix keys include the prefix set
  // in `endpoints`, as in "POST /helix/polls".
  void on(const std::string& method_and_path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[method_and_path] = std::move(route);
  }

  [[nodiscard]] TwitchEndpoints endpoints() const {
    const std::string base = server_.base();
    return {base, base + "/helix", server_.ws_base() + "/ws", base};
  }
  [[nodiscard]] connector::http::ClientOptions http_options() const {
    // The bundle makes the client accept the certificate of the local server, and the short
    // timeouts end a stalled test within seconds.
    return {.user_agent = "Corvalith/test",
            .connect_timeout = std::chrono::milliseconds(2000),
            .total_timeout = std::chrono::milliseconds(5000),
            .ca_bundle = ca_.bundle()};
  }

  // A sign-in good for an hour (or expiring `expires_in_ms` from now), with these scopes.
  std::shared_ptr<Auth> auth(std::vector<std::string> scopes = {}, std::int64_t expires_in_ms = 3'600'000) {
    // A negative `expires_in_ms` yields tokens that have already expired.
    Tokens tokens{"access-1", "refresh-1", base::now_unix_ms() + expires_in_ms, std::move(scopes)};
    return Auth::create(endpoints(), "client-id", tokens,
                        [this](const Tokens& t) -> std::expected<void, std::string> {
                          std::lock_guard lock(mutex_);
                          // The tokens are recorded before the failure switch is checked, so
                          // `saved` also lists attempts that were refused.
                          saved_.push_back(t);
                          if (fail_saves_) return std::unexpected(std::string("the keychain refused"));
                          return {};
                        },
                        http_options());
  }
  Helix helix(std::vector<std::string> scopes = {}) { return new_helix(auth(std::move(scopes))); }

  [[nodiscard]] std::vector<Tokens> saved() const {
    std::lock_guard lock(mutex_);
    return saved_;
  }
  void fail_saves(bool fail) {
    std::lock_guard lock(mutex_);
    fail_saves_ = fail;
  }

  connector::testing::FakePlatform& server() { return server_; }
  [[nodiscard]] const connector::testing::TestAuthority& authority() const { return ca_; }

  // A token answer with this access token.
  static FakeReply token_answer(const std::string& access, int expires_in = 14400) {
    // The access token is pasted into the JSON unescaped, so it must not contain quotes or
    // backslashes. The refresh token is derived from it: "a2" gives "refresh-a2".
    return FakeReply::json(200, R"({"access_token":")" + access + R"(","refresh_token":"refresh-)" + access +
                                    R"(","expires_in":)" + std::to_string(expires_in) + R"(,"scope":["chat:read"]})");
  }

 private:
  connector::testing::TestAuthority ca_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<Tokens> saved_;
  bool fail_saves_ = false;
  // Declared last so that it is built after, and destroyed before, the authority, mutex and routes
  // its handler uses.
  connector::testing::FakePlatform server_;
};

}  // namespace corvalith::twitch::testing
