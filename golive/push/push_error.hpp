// Why a push to an RTMP or RTMPS server failed, with the server text (its host
// or label) that the user's sentence names.
#pragma once

#include <cstdint>
#include <string>

#include "golive/conn/byte_stream.hpp"

namespace corvalith::golive {

enum class PushErrorKind : std::uint8_t {
  Unreachable,
  SecureFailed,
  NotRtmp,
  Refused,  // carries the server's reason too
  KeyRefused,
  Timeout,
  Closed,
  Stalled,
  Broke,
  ClosedAtStart,
  LinkUnavailable,  // the server text is the bind text
  NetworkDown,
};

struct PushError {
  PushErrorKind kind = PushErrorKind::Unreachable;
  std::string server;
  std::string reason;  // Refused only
  bool operator==(const PushError&) const = default;
};

// The sentence for the user: "Couldn't reach {}.", "{} refused the connection: {}", ...
[[nodiscard]] std::string describe_push_failure(const PushError& error);

// Only the failure's kind is kept: host, network unreachable or network down
// are NetworkDown, a time-out is Timeout, anything else Unreachable.
[[nodiscard]] PushError push_error_from_io(const IoFailure& failure, std::string server);

}  // namespace corvalith::golive
