/*
 * Carries out the WebSocket upgrade on an accepted TCP socket and wraps the resulting stream as an
 * ObswsSocket. obsws_upgrade reads the HTTP request itself, so that the subprotocol can be judged
 * before Beast answers the handshake. Afterwards reads and text messages go through Beast, while
 * the Close frame is written straight to the TCP socket. Upgrade, sends and close each run under a
 * Deadline that closes the socket when time is up, which makes the pending operation end with an
 * error. Once a write has failed or the socket was shut, later sends give up at once.
 */
#include "server/obsws/obsws_socket.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "server/obsws/obsws_messages.hpp"
#include "server/obsws/obsws_subprotocol.hpp"

namespace corvalith::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Makes each awaited operation return its error code in a tuple instead of throwing, so failures
// are handled by the checks after the co_await.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr auto kUpgradeLimit = 5s;
constexpr auto kSendLimit = 5s;
constexpr auto kCloseLimit = 2s;
constexpr std::size_t kReadBuffer = 16'384;

using Stream = websocket::stream<beast::tcp_stream>;

// A guard that closes the connection when an operation outlasts its limit:
// Beast's operations end with an error once their socket is closed, which is
// sure to unwind them where a cancellation might not.
class Deadline {
 public:
  // The handler holds the stream weakly, so a waiting timer doesn't keep a finished connection
  // alive. A cancelled wait arrives with an error code and leaves the socket alone.
  Deadline(const async::Executor& executor, std::weak_ptr<Stream> stream, std::chrono::steady_clock::duration limit)
      : timer_(std::make_shared<asio::steady_timer>(executor, limit)) {
    timer_->async_wait([stream = std::move(stream)](const boost::system::error_code& ec) {
      if (ec) return;
      if (auto s = stream.lock()) {
        boost::system::error_code ignored;
        beast::get_lowest_layer(*s).socket().close(ignored);
      }
    });
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  // The limit covers the guard's scope, so a guard has to be a local that lives across the
  // co_await it protects.
  ~Deadline() { timer_->cancel(); }

 private:
  std::shared_ptr<asio::steady_timer> timer_;
};

// A server's Close frame: unmasked, the code in network order, then the
// reason, cut to the 123 bytes a control frame can carry.
std::string close_frame_bytes(std::uint16_t code, std::string_view reason) {
  constexpr std::size_t kLongestReason = 123;
  reason = reason.substr(0, kLongestReason);
  std::string frame;
  // The final-fragment bit together with the close opcode. The next byte is the payload length: at
  // most 2 + 123 = 125, which fits the one-byte form and leaves the mask bit clear.
  frame += static_cast<char>(0x88);
  frame += static_cast<char>(2 + reason.size());
  // High byte first: 4011 is 0x0FAB and goes out as 0x0F, 0xAB.
  frame += static_cast<char>(code >> 8);
  frame += static_cast<char>(code & 0xFF);
  frame += reason;
  return frame;
}

class BeastObswsSocket final : public ObswsSocket {
 public:
  explicit BeastObswsSocket(std::shared_ptr<Stream> ws) : ws_(std::move(ws)) {}

  async::Task<ObswsFrame> read() override {
    // Beast appends to the buffer it is given, so the previous message has to be dropped first.
    // The buffer is shared by all reads, so only one may be pending at a time.
    buffer_.clear();
    auto [ec, n] = co_await ws_->async_read(buffer_, kTuple);
    (void)n;
    if (ec) co_return ObswsFrame{};
    const auto kind = ws_->got_text() ? ObswsFrame::Kind::Text : ObswsFrame::Kind::Binary;
    co_return ObswsFrame{kind, beast::buffers_to_string(buffer_.data())};
  }

  async::Task<bool> send_text(std::string text) override {
    if (broken_) co_return false;
    const auto executor = co_await asio::this_coro::executor;
    Deadline deadline(executor, ws_, kSendLimit);
    ws_->text(true);
    // The text is a by-value parameter and lives in the coroutine's frame until the write ends.
    // Beast allows one write at a time, so a caller must await this send before starting the next.
    auto [ec, n] = co_await ws_->async_write(asio::buffer(text), kTuple);
    (void)n;
    if (ec) broken_ = true;
    co_return !ec;
  }

  // The Close frame is written as it stands and the connection dropped: the
  // session doesn't wait for the client's own Close frame.
  async::Task<void> send_close(std::uint16_t code, std::string_view reason) override {
    if (broken_ || !ws_->is_open()) co_return;
    const auto executor = co_await asio::this_coro::executor;
    Deadline deadline(executor, ws_, kCloseLimit);
    const std::string frame = close_frame_bytes(code, reason);
    // Goes around Beast's own framing, so no send_text may be in progress: the bytes could land in
    // the middle of its frame.
    auto [ec, n] = co_await asio::async_write(beast::get_lowest_layer(*ws_).socket(), asio::buffer(frame), kTuple);
    (void)ec;  // a peer that is gone already is closed enough
    (void)n;
    shut();
  }

  void shut() override {
    boost::system::error_code ignored;
    beast::get_lowest_layer(*ws_).socket().close(ignored);
    broken_ = true;
  }

 private:
  std::shared_ptr<Stream> ws_;
  beast::flat_buffer buffer_{kReadBuffer};
  bool broken_ = false;
};

}  // namespace

async::Task<std::unique_ptr<ObswsSocket>> obsws_upgrade(tcp::socket socket) {
  // Shared ownership is what lets the Deadline watch the stream weakly.
  auto ws = std::make_shared<Stream>(beast::tcp_stream(std::move(socket)));
  const auto executor = co_await asio::this_coro::executor;
  Deadline deadline(executor, ws, kUpgradeLimit);

  beast::flat_buffer buffer;
  http::request<http::empty_body> request;
  auto [rec, rn] = co_await http::async_read(ws->next_layer(), buffer, request, kTuple);
  (void)rn;
  if (rec || !websocket::is_upgrade(request)) co_return nullptr;

  std::vector<std::string_view> offers;
  // The header can occur several times, and each occurrence adds an offer. The offers are views
  // into the request, which must stay unchanged while they are in use.
  for (auto [it, end] = request.equal_range(http::field::sec_websocket_protocol); it != end; ++it) {
    offers.emplace_back(it->value().data(), it->value().size());
  }
  const SubprotocolAnswer answer = check_obsws_subprotocol(offers);
  if (answer == SubprotocolAnswer::Refuse) {
    // The answer carries no length, so its text ends where the connection does; the shutdown below
    // marks that end for the client.
    std::string refusal = "HTTP/1.1 400 Bad Request\r\n\r\n";
    refusal += kSubprotocolRefusal;
    auto [wec, wn] = co_await asio::async_write(ws->next_layer(), asio::buffer(refusal), kTuple);
    (void)wec;
    (void)wn;
    boost::system::error_code ignored;
    beast::get_lowest_layer(*ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    co_return nullptr;
  }

  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = kUpgradeLimit;
  // A client may stay silent for as long as it likes: neither an idle limit nor pings end the
  // connection.
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws->set_option(timeouts);
  ws->read_message_max(kObswsMessageLimit);
  ws->auto_fragment(false);
  // The decorator runs while the handshake response is built, so it must be set before
  // async_accept. The protocol is named only when the answer was Json.
  ws->set_option(websocket::stream_base::decorator([answer](websocket::response_type& res) {
    if (answer == SubprotocolAnswer::Json) res.set(http::field::sec_websocket_protocol, kObswsSubprotocol);
  }));
  auto [aec] = co_await ws->async_accept(request, kTuple);
  if (aec) co_return nullptr;
  co_return std::make_unique<BeastObswsSocket>(std::move(ws));
}

}  // namespace corvalith::server
