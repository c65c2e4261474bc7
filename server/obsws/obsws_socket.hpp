// One obs-websocket connection after its upgrade, behind a small interface so
// that the heavy WebSocket code stays in one file: whole messages in, text
// messages and a Close frame out, each send within its time limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>

#include "base/async/task.hpp"

namespace corvalith::server {

inline constexpr std::size_t kObswsMessageLimit = 262'144;

struct ObswsFrame {
  enum class Kind : unsigned char { Text, Binary, Ended };
  Kind kind = Kind::Ended;
  std::string data;
};

class ObswsSocket {
 public:
  virtual ~ObswsSocket() = default;
  // The next whole message; Ended once the peer closed, failed or broke the
  // protocol. A message over the limit ends it with the close code 1009.
  virtual async::Task<ObswsFrame> read() = 0;
  // False when the message couldn't be written within 5 seconds.
  virtual async::Task<bool> send_text(std::string text) = 0;
  // Gives up after 2 seconds.
  virtual async::Task<void> send_close(std::uint16_t code, std::string_view reason) = 0;
  // Drops the connection at once; a pending read ends as Ended.
  virtual void shut() = 0;
};

// The upgrade (at most 5 seconds), with the subprotocol check; nothing when it
// failed or was refused (the refusal has then been answered).
[[nodiscard]] async::Task<std::unique_ptr<ObswsSocket>> obsws_upgrade(boost::asio::ip::tcp::socket socket);

}  // namespace corvalith::server
