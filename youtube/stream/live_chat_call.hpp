// One connection of the live-chat streaming call over gRPC: the HTTP/2
// channel (TLS for an "https://" address, keep-alive pings every 20 s), the
// call with its one request, and the stream of answers as raw message bytes,
// which the program's own wire reader decodes. Every blocking step runs on the
// blocking pool; dropping the call cancels it, so a read that waits ends.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"

namespace corvalith::youtube {

inline constexpr std::string_view kStreamListMethod = "/youtube.api.v3.V3DataLiveChatMessageService/StreamList";

// The gRPC status codes the stream tells apart.
inline constexpr int kGrpcNotFound = 5;
inline constexpr int kGrpcResourceExhausted = 8;
inline constexpr int kGrpcFailedPrecondition = 9;
inline constexpr int kGrpcUnauthenticated = 16;

struct CallStatus {
  int code = 0;  // 0: the stream ended cleanly
  std::string message;
};

class LiveChatCall {
 public:
  struct State;

  // Connects to `address` ("https://host[:port]" or "http://..."); "invalid
  // URI" when it does not parse, "transport error" when no connection comes
  // up within 10 s. `ca_bundle`: a PEM file to trust instead of the system's.
  [[nodiscard]] static async::Task<std::expected<LiveChatCall, std::string>> connect(std::string address,
                                                                                    std::string ca_bundle);

  // Starts the call; the authorization value is sent as "authorization" metadata when given.
  [[nodiscard]] async::Task<void> start(std::string request, std::optional<std::string> authorization);
  // The next message's bytes; none when the stream is over (then `finish`).
  [[nodiscard]] async::Task<std::optional<std::string>> read();
  [[nodiscard]] async::Task<CallStatus> finish();

  LiveChatCall(LiveChatCall&&) noexcept = default;
  LiveChatCall& operator=(LiveChatCall&&) noexcept = default;
  ~LiveChatCall();

 private:
  explicit LiveChatCall(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace corvalith::youtube
