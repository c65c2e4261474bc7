// The error of all YouTube code with the text the user reads, the reading of
// an error answer into it, its conversion into the connector interface's
// error, the removal of secrets from texts, and the wait until the daily
// quota resets (midnight US Pacific time).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "connector/http/http_client.hpp"
#include "core/model/connector_error.hpp"

namespace corvalith::youtube {

namespace youtube_error {
struct Unreachable { std::string text; bool operator==(const Unreachable&) const = default; };
struct SignInNeeded { bool operator==(const SignInNeeded&) const = default; };
struct Message { std::string text; bool operator==(const Message&) const = default; };
struct QuotaUsedUp { bool operator==(const QuotaUsedUp&) const = default; };
struct SlowDown { std::chrono::seconds wait{5}; bool operator==(const SlowDown&) const = default; };
struct Refused { std::string text; bool operator==(const Refused&) const = default; };
struct Unexpected { std::string text; bool operator==(const Unexpected&) const = default; };
}  // namespace youtube_error

struct YoutubeError : std::variant<youtube_error::Unreachable, youtube_error::SignInNeeded, youtube_error::Message,
                                   youtube_error::QuotaUsedUp, youtube_error::SlowDown, youtube_error::Refused,
                                   youtube_error::Unexpected> {
  using variant::variant;
  using Unreachable = youtube_error::Unreachable;
  using SignInNeeded = youtube_error::SignInNeeded;
  using Message = youtube_error::Message;
  using QuotaUsedUp = youtube_error::QuotaUsedUp;
  using SlowDown = youtube_error::SlowDown;
  using Refused = youtube_error::Refused;
  using Unexpected = youtube_error::Unexpected;
};

[[nodiscard]] std::string to_text(const YoutubeError& e);

// Values after "upload_id=", "access_token=", "token=" and "key=" become "...".
[[nodiscard]] std::string redact_secrets(std::string_view text);

[[nodiscard]] YoutubeError youtube_error_from_transport(const connector::http::TransportError& e);
[[nodiscard]] YoutubeError youtube_error_from_response(const connector::http::Response& answer);

// From now (Unix ms) to the next midnight of US Pacific time, plus `extra_s`.
[[nodiscard]] std::chrono::milliseconds until_pacific_midnight(std::int64_t now_ms, std::uint64_t extra_s);
// 0 to 299 from the system's random source (0 when it fails).
[[nodiscard]] std::uint64_t quota_extra_seconds();

[[nodiscard]] core::ConnectorError connector_error_from_youtube(YoutubeError e);

// Refused and Unexpected details behind a context ("couldn't create a live broadcast: ...").
[[nodiscard]] YoutubeError youtube_error_with_context(std::string_view context, YoutubeError e);

}  // namespace corvalith::youtube
