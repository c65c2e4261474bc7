// The connectors' WebSocket client: a secure WebSocket (wss://) over OpenSSL
// with the server's certificate and host name checked against the system's
// authorities (or a bundle a test names). Pings are answered by the client
// itself. Kept to this small interface so the Beast code that makes it stays
// in one file.
//
//   auto socket = co_await WebSocketClient::connect(url, {.open_timeout = 10s});
//   auto frame = co_await (*socket)->read();    // text, binary, a close, or the end
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"

namespace corvalith::connector::ws {

struct WsFrame {
  enum class Kind : std::uint8_t { Text, Binary, Close, Ended };
  Kind kind = Kind::Text;
  std::string data;                       // the message, for text and binary
  std::optional<std::uint16_t> close_code;  // for a close frame that carries one
};

struct WsError {
  enum class Kind : std::uint8_t { TimedOut, Failed };
  Kind kind = Kind::Failed;
  std::string text;  // the client's description
};

struct WsOptions {
  std::chrono::milliseconds open_timeout{10'000};  // connection, TLS and upgrade together
  std::string ca_bundle;                           // a PEM file to trust instead of the system's
  std::string user_agent;
  std::size_t message_limit = 16 * 1024 * 1024;
};

class WebSocketClient {
 public:
  virtual ~WebSocketClient() = default;

  // Only wss:// addresses.
  [[nodiscard]] static async::Task<std::expected<std::unique_ptr<WebSocketClient>, WsError>> connect(std::string url,
                                                                                                   WsOptions options);

  // The next message, a close frame, or the end of the connection. A read that
  // is cancelled leaves the socket unusable: drop it then.
  [[nodiscard]] virtual async::Task<std::expected<WsFrame, WsError>> read() = 0;

  // From now on a read that waits this long for the peer's next frame fails
  // with TimedOut and ends the connection. Kept by the socket itself, so a
  // stream of frames pays no timer of its own per read.
  virtual void set_idle_limit(std::chrono::milliseconds limit) = 0;
};

}  // namespace corvalith::connector::ws
