#include "connector/websocket/websocket_client.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>

#include <utility>

namespace corvalith::connector::ws {

namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Stream = beast::websocket::stream<ssl::stream<beast::tcp_stream>>;

// Makes co_await return the error code along with the result instead of throwing it, so the code
// after each await must check it.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

class BeastClient final : public WebSocketClient {
 public:
  BeastClient(std::unique_ptr<ssl::context> tls, std::unique_ptr<Stream> stream)
      : tls_(std::move(tls)), stream_(std::move(stream)) {}

  // A buffer per call is enough: Beast reads one whole message into it and keeps bytes beyond that
  // message inside the stream.
  async::Task<std::expected<WsFrame, WsError>> read() override {
    beast::flat_buffer buffer;
    auto [ec, n] = co_await stream_->async_read(buffer, kAwait);
    // Beast reports the peer's close as an error code, but callers get it as an ordinary frame. A
    // close with code 1000 yields close_code 1000; one without a code leaves it empty.
    if (ec == beast::websocket::error::closed) {
      WsFrame f{WsFrame::Kind::Close, {}, std::nullopt};
      if (stream_->reason().code != beast::websocket::close_code::none) {
        f.close_code = static_cast<std::uint16_t>(stream_->reason().code);
      }
      co_return f;
    }
    // A peer that drops the connection without a close frame counts as Ended, not as a failure.
    // This must come before the general error check below.
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == asio::error::connection_reset) {
      co_return WsFrame{WsFrame::Kind::Ended, {}, std::nullopt};
    }
    if (ec == beast::error::timeout) co_return std::unexpected(WsError{WsError::Kind::TimedOut, "timed out"});
    if (ec) co_return std::unexpected(WsError{WsError::Kind::Failed, ec.message()});
    WsFrame f{stream_->got_text() ? WsFrame::Kind::Text : WsFrame::Kind::Binary,
              beast::buffers_to_string(buffer.data()), std::nullopt};
    co_return f;
  }

  // Replaces the whole timeout option that connect set, so the 30 seconds for handshake and
  // closing are repeated here. With pings on, the peer's pongs would count as activity and a quiet
  // peer would never reach the limit.
  void set_idle_limit(std::chrono::milliseconds limit) override {
    // Each read starts Beast's idle timer again; without keep-alive pings it
    // ends the connection when the peer stays silent that long.
    stream_->set_option(beast::websocket::stream_base::timeout{std::chrono::seconds(30), limit, false});
  }

 private:
  // Members are destroyed in reverse order, so this one must stay declared above stream_.
  std::unique_ptr<ssl::context> tls_;  // outlives the stream that uses it
  std::unique_ptr<Stream> stream_;
};

WsError failed(std::string text) { return WsError{WsError::Kind::Failed, std::move(text)}; }

}  // namespace

async::Task<std::expected<std::unique_ptr<WebSocketClient>, WsError>> WebSocketClient::connect(std::string url,
                                                                                               WsOptions options) {
  // The parsed result only views into url, which stays alive because the coroutine holds it by
  // value.
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed || parsed->scheme() != "wss" || parsed->host().empty()) {
    co_return std::unexpected(failed("that isn't a secure WebSocket address"));
  }
  const std::string host = parsed->host();
  const std::string port = parsed->has_port() ? std::string(parsed->port()) : std::string("443");
  // The request target is path plus query, still percent-encoded: "/live" with the query "v=2"
  // gives "/live?v=2", and an empty path becomes "/".
  std::string target = parsed->encoded_path().empty() ? std::string("/") : std::string(parsed->encoded_path());
  if (parsed->has_query()) target += "?" + std::string(parsed->encoded_query());

  auto tls = std::make_unique<ssl::context>(ssl::context::tls_client);
  boost::system::error_code setup;
  tls->set_verify_mode(ssl::verify_peer, setup);
  if (options.ca_bundle.empty()) {
    tls->set_default_verify_paths(setup);
  } else {
    tls->load_verify_file(options.ca_bundle, setup);
  }
  if (setup) co_return std::unexpected(failed(setup.message()));

  const auto executor = co_await asio::this_coro::executor;
  auto stream = std::make_unique<Stream>(executor, *tls);
  tcp::resolver resolver(executor);
  // One deadline over the whole opening; when it passes, everything under way is cancelled.
  asio::steady_timer deadline(executor);
  deadline.expires_after(options.open_timeout);
  bool timed_out = false;
  deadline.async_wait([&](const boost::system::error_code& ec) {
    // A cancelled wait arrives here with an error and must leave the captured locals alone.
    if (ec) return;
    // Set before the cancels, so that fail reports the step they abort as a timeout and not as a
    // cancelled operation.
    timed_out = true;
    resolver.cancel();
    beast::get_lowest_layer(*stream).cancel();
  });
  auto fail = [&](const boost::system::error_code& ec) -> WsError {
    deadline.cancel();
    if (timed_out) return WsError{WsError::Kind::TimedOut, "timed out"};
    return failed(ec.message());
  };

  auto [resolve_error, endpoints] = co_await resolver.async_resolve(host, port, kAwait);
  if (resolve_error) co_return std::unexpected(fail(resolve_error));
  auto [connect_error, at] = co_await beast::get_lowest_layer(*stream).async_connect(endpoints, kAwait);
  if (connect_error) co_return std::unexpected(fail(connect_error));
  (void)at;
  auto& tls_stream = stream->next_layer();
  // Names the host in the TLS greeting (SNI), so a server with several sites can pick the right
  // certificate. It has to be set before the handshake.
  if (!SSL_set_tlsext_host_name(tls_stream.native_handle(), host.c_str())) {
    co_return std::unexpected(fail(boost::system::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category())));
  }
  // verify_peer checks the certificate chain; this callback also ties the certificate to the host
  // asked for, and it too must be in place before the handshake.
  tls_stream.set_verify_callback(ssl::host_name_verification(host));
  auto [tls_error] = co_await tls_stream.async_handshake(ssl::stream_base::client, kAwait);
  if (tls_error) co_return std::unexpected(fail(tls_error));
  stream->read_message_max(options.message_limit);
  // The stream keeps the decorator, so the lambda holds its own copy of the text. An empty one
  // leaves Beast's request as it is.
  const std::string agent = options.user_agent;
  stream->set_option(beast::websocket::stream_base::decorator([agent](beast::websocket::request_type& req) {
    if (!agent.empty()) req.set(beast::http::field::user_agent, agent);
  }));
  auto call_1 = stream->async_handshake(host + ":" + port, target, kAwait);
  auto [ws_error] = co_await std::move(call_1);
  if (ws_error) co_return std::unexpected(fail(ws_error));
  deadline.cancel();
  // The deadline can pass just as the upgrade completes; the connection is then dropped as timed
  // out even though the last step gave no error.
  if (timed_out) co_return std::unexpected(WsError{WsError::Kind::TimedOut, "timed out"});
  // The opening's own limit is done with: the connection now lives as long as the peer keeps it.
  beast::get_lowest_layer(*stream).expires_never();
  // Beast's WebSocket timeouts shouldn't run beside the TCP stream's own, which is why that one is
  // switched off first. There is no idle limit until set_idle_limit is called.
  stream->set_option(beast::websocket::stream_base::timeout{std::chrono::seconds(30), beast::websocket::stream_base::none(),
                                                            true});
  co_return std::unique_ptr<WebSocketClient>(std::make_unique<BeastClient>(std::move(tls), std::move(stream)));
}

}  // namespace corvalith::connector::ws
