/*
 * Turns push failures into text for the user and system error codes into push failures. The kind
 * picks the sentence and the server text fills it in.
 */
#include "golive/push/push_error.hpp"

#include <fmt/format.h>

namespace corvalith::golive {

// Without a default case, a compiler can warn when a new kind has no sentence. The empty string at
// the end covers a value outside the enum.
std::string describe_push_failure(const PushError& e) {
  const std::string& s = e.server;
  switch (e.kind) {
    case PushErrorKind::Unreachable:
      return fmt::format("Couldn't reach {}.", s);
    case PushErrorKind::SecureFailed:
      return fmt::format("The secure connection to {} failed.", s);
    case PushErrorKind::NotRtmp:
      return fmt::format("{} didn't answer like a streaming server.", s);
    case PushErrorKind::Refused:
      // The one sentence that uses `reason`, so a Refused error should carry the server's own
      // words.
      return fmt::format("{} refused the connection: {}", s, e.reason);
    case PushErrorKind::KeyRefused:
      return fmt::format("{} refused the stream key. Check the key for this destination.", s);
    case PushErrorKind::Timeout:
      return fmt::format("{} took too long to answer.", s);
    case PushErrorKind::Closed:
      return fmt::format("{} closed the connection.", s);
    case PushErrorKind::Stalled:
      return fmt::format("Sending to {} stalled: your upload may be too slow for it.", s);
    case PushErrorKind::Broke:
      return fmt::format("The connection to {} broke.", s);
    case PushErrorKind::ClosedAtStart:
      return fmt::format("{} closed the connection when the stream started.", s);
    case PushErrorKind::LinkUnavailable:
      // For this kind `server` holds the name of the chosen link, as connect_rtmp_server fills it
      // in.
      return fmt::format("The connection {} you chose isn't available.", s);
    case PushErrorKind::NetworkDown:
      return fmt::format("Your network is down: waiting for it to reach {}.", s);
  }
  return {};
}

PushError push_error_from_io(const IoFailure& failure, std::string server) {
  const auto& c = failure.code;
  PushErrorKind kind = PushErrorKind::Unreachable;
  // Comparing with std::errc matches by meaning, so platform-specific codes that map to these
  // conditions count too. A refused connection matches none of them and stays Unreachable.
  if (c == std::errc::host_unreachable || c == std::errc::network_unreachable || c == std::errc::network_down) {
    kind = PushErrorKind::NetworkDown;
  } else if (c == std::errc::timed_out) {
    kind = PushErrorKind::Timeout;
  }
  return {kind, std::move(server), {}};
}

}  // namespace corvalith::golive
