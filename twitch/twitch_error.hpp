// The error of every Twitch call, with the text the user reads, and how a
// failed Helix answer is read into one. `connector_error_from_twitch` turns it
// into the connector interface's error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "connector/http/http_client.hpp"
#include "core/model/connector_error.hpp"

namespace corvalith::twitch {

namespace twitch_error {
struct Unreachable {
  std::string text;
  bool operator==(const Unreachable&) const = default;
};
struct SignInAgain {
  bool operator==(const SignInAgain&) const = default;
};
struct SignInFailed {
  std::string text;  // a whole sentence
  bool operator==(const SignInFailed&) const = default;
};
struct MissingScope {
  std::string text;
  bool operator==(const MissingScope&) const = default;
};
struct RateLimited {
  std::chrono::milliseconds wait{0};  // what Twitch asked us to wait
  bool operator==(const RateLimited&) const = default;
};
struct Refused {
  std::string text;
  bool operator==(const Refused&) const = default;
};
struct Unexpected {
  std::string text;
  bool operator==(const Unexpected&) const = default;
};
}  // namespace twitch_error

struct TwitchError : std::variant<twitch_error::Unreachable, twitch_error::SignInAgain, twitch_error::SignInFailed,
                                  twitch_error::MissingScope, twitch_error::RateLimited, twitch_error::Refused,
                                  twitch_error::Unexpected> {
  using variant::variant;
  using Unreachable = twitch_error::Unreachable;
  using SignInAgain = twitch_error::SignInAgain;
  using SignInFailed = twitch_error::SignInFailed;
  using MissingScope = twitch_error::MissingScope;
  using RateLimited = twitch_error::RateLimited;
  using Refused = twitch_error::Refused;
  using Unexpected = twitch_error::Unexpected;
};

// "couldn't reach Twitch: ...", "Twitch needs you to sign in again", ...
[[nodiscard]] std::string to_text(const TwitchError& e);

[[nodiscard]] core::ConnectorError connector_error_from_twitch(TwitchError e);

[[nodiscard]] TwitchError transport_error_to_twitch(const connector::http::TransportError& e);

// A non-2xx Helix answer: 401 and 403 tell a missing scope apart from a
// refusal, 429 waits until `Ratelimit-Reset` (at least 1 s, 2 s without it).
[[nodiscard]] TwitchError twitch_error_from_response(const connector::http::Response& answer, std::int64_t now_ms);

}  // namespace corvalith::twitch
