/*
 * Reads failed Twitch calls into a `TwitchError` and translates that error for its two audiences:
 * the user, as text, and the connector interface, as its own error. A transport failure becomes
 * `Unreachable`, while an HTTP answer is sorted by its status, its JSON `message` and, for 429,
 * its reset header. The functions share no state, and the current time is passed in.
 */
#include "twitch/twitch_error.hpp"

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"
#include "base/text/decimal.hpp"
#include "base/text/unicode.hpp"

namespace corvalith::twitch {

std::string to_text(const TwitchError& e) {
  return std::visit(
      base::Overload{
          [](const TwitchError::Unreachable& v) { return "couldn't reach Twitch: " + v.text; },
          [](const TwitchError::SignInAgain&) { return std::string("Twitch needs you to sign in again"); },
          [](const TwitchError::SignInFailed& v) { return v.text; },
          [](const TwitchError::MissingScope& v) { return "Twitch is missing permission: " + v.text; },
          [](const TwitchError::RateLimited&) { return std::string("Twitch asked us to slow down"); },
          [](const TwitchError::Refused& v) { return "Twitch refused: " + v.text; },
          [](const TwitchError::Unexpected& v) { return "Twitch sent something unexpected: " + v.text; },
      },
      static_cast<const TwitchError::variant&>(e));
}

// Takes the error by value so its texts can be moved out. The mapping loses detail: `SignInFailed`
// drops its sentence, and `Unexpected` arrives as `Refused`.
core::ConnectorError connector_error_from_twitch(TwitchError e) {
  using CE = core::ConnectorError;
  constexpr auto p = core::Platform::Twitch;
  return std::visit(
      base::Overload{
          [&](TwitchError::Unreachable& v) -> CE { return CE::Unreachable{p, std::move(v.text)}; },
          [&](TwitchError::SignInAgain&) -> CE { return CE::SignInNeeded{p}; },
          [&](TwitchError::SignInFailed&) -> CE { return CE::SignInNeeded{p}; },
          [&](TwitchError::MissingScope& v) -> CE { return CE::MissingPermission{p, std::move(v.text)}; },
          [&](TwitchError::RateLimited& v) -> CE {
            // Milliseconds are cut to whole seconds, so 2500 becomes 2.
            return CE::RateLimited{p, static_cast<std::uint64_t>(v.wait.count() / 1000)};
          },
          [&](TwitchError::Refused& v) -> CE { return CE::Refused{p, std::move(v.text)}; },
          [&](TwitchError::Unexpected& v) -> CE { return CE::Refused{p, std::move(v.text)}; },
      },
      static_cast<TwitchError::variant&>(e));
}

TwitchError transport_error_to_twitch(const connector::http::TransportError& e) {
  return TwitchError::Unreachable{e.text};
}

namespace {

// Tab and 32 to 126 pass, as does an empty value; one byte of 128 or more rejects the whole value.
bool visible_ascii(std::string_view v) {
  for (const char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 32 && c <= 126) || c == '\t')) return false;
  }
  return true;
}

}  // namespace

TwitchError twitch_error_from_response(const connector::http::Response& answer, std::int64_t now_ms) {
  std::optional<std::int64_t> reset;
  // A header with other bytes counts as absent, which leads to the 2 s default below.
  if (auto h = answer.header("ratelimit-reset"); h && visible_ascii(*h)) reset = base::parse_signed_decimal(*h);
  std::string message = fmt::format("status {}", answer.status);
  if (auto body = json::parse_value(answer.body); body && body->is_object()) {
    // The status text stays when the body isn't a JSON object or its `message` isn't a string.
    if (auto it = body->find("message"); it != body->end() && it->is_string()) message = it->get<std::string>();
  }
  // Only the matching uses the lower-case copy; the error keeps Twitch's own spelling.
  const std::string lower = base::to_lower(message);
  switch (answer.status) {
    case 401:
      if (lower.find("missing scope") != std::string::npos) return TwitchError::MissingScope{message};
      return TwitchError::SignInAgain{};
    case 403:
      if (lower.find("scope") != std::string::npos || lower.find("permission") != std::string::npos ||
          lower.find("missing proper authorization") != std::string::npos) {
        return TwitchError::MissingScope{message};
      }
      return TwitchError::Refused{message};
    case 429: {
      std::int64_t wait_ms = 2000;
      if (reset) {
        // Saturating: a reset far in the future is a long wait, not an overflow.
        const std::int64_t at = *reset > INT64_MAX / 1000 ? INT64_MAX : (*reset < INT64_MIN / 1000 ? INT64_MIN : *reset * 1000);
        // The first branch catches a subtraction that would fall below INT64_MIN. Otherwise a
        // reset of 1700000005 s seen at 1700000002500 ms gives 2500 ms.
        wait_ms = (at < 0 && now_ms > 0 && at < INT64_MIN + now_ms) ? 0 : at - now_ms;
        // A reset already past, or less than a second away, still waits 1000 ms.
        if (wait_ms < 1001) wait_ms = 1000;
      }
      return TwitchError::RateLimited{std::chrono::milliseconds(wait_ms)};
    }
    default:
      return TwitchError::Refused{message};
  }
}

}  // namespace corvalith::twitch
