// The one file with Beast's coroutine code: accepting, reading heads and
// bodies under their limits, writing answers, WebSocket sessions and the
// lingering close. Everything above it works on server/http/message.hpp.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <array>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "server/http/descriptor_limit.hpp"
#include "server/http/listener_impl.hpp"
#include "server/http/serve.hpp"

namespace corvalith::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr base::LogTarget kLog{"corvalith_server"};
// Makes the awaited calls give back their error code as a value instead of throwing, so each
// result has to be tested where it arrives.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// Files go out in pieces of this size; memory stays bounded per answer.
constexpr std::size_t kFileChunk = 64 * 1024;
// The room offered for each read while a head is arriving, and all that an idle connection holds.
constexpr std::size_t kFirstRead = 512;

// What lasts from one request to the next on a connection. The buffer may already hold the start
// of the next request. eof_seen and wrote are kept for finish, which decides by them whether a
// lingering close is worth it.
struct Connection {
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  ServeLimits limits;
  bool eof_seen = false;
  bool wrote = false;
};

// None when the socket no longer knows its peer, as after a reset. An IPv4 address fills the first
// four bytes and leaves v6 unset.
std::optional<PeerAddress> peer_of(const tcp::socket& socket) {
  boost::system::error_code ec;
  const tcp::endpoint ep = socket.remote_endpoint(ec);
  if (ec) return std::nullopt;
  PeerAddress p;
  p.port = ep.port();
  if (ep.address().is_v4()) {
    const auto b = ep.address().to_v4().to_bytes();
    std::copy(b.begin(), b.end(), p.bytes.begin());
  } else {
    p.v6 = true;
    p.bytes = ep.address().to_v6().to_bytes();
  }
  return p;
}

// A line break inside a name or value would end the header line early and start another one, so
// such text must not be sent.
bool is_clean_header_text(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Reads the body only when the handler asks for it, under the limit the handler gives. It borrows
// the connection and the head parser, while the handler may keep a shared pointer to it for
// longer; serve_connection therefore calls end() once the handler is done.
class ConnectionBody final : public BodySource {
 public:
  ConnectionBody(Connection& c, http::request_parser<http::empty_body>& head, bool expect_continue)
      : conn_(&c), head_(&head), expect_continue_(expect_continue) {}

  async::Task<std::expected<std::string, BodyError>> read_all(std::uint64_t limit) override {
    // Refuses after end() and on a second read, when the head parser has already been moved from.
    if (!conn_ || parser_) co_return std::unexpected(BodyError{400, "the body can be read once, during its request"});
    Connection& c = *conn_;
    // The client is told to go on only now, so a handler that refuses without reading spares it
    // from sending the body.
    if (expect_continue_) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      c.stream.expires_after(c.limits.write_idle_time);
      auto [ec, n] = co_await asio::async_write(c.stream, asio::buffer(kContinue), kTuple);
      if (ec) co_return std::unexpected(BodyError{400, ec.message()});
      c.wrote = true;
    }
    // The new parser takes over the state of the head parser, which is empty from here on;
    // finished() must ask the new one.
    parser_.emplace(std::move(*head_));
    const std::uint64_t most = limit == kNoBodyLimit ? kUnsetBodyLimit : limit;
    parser_->body_limit(most);
    const auto deadline = std::chrono::steady_clock::now() + body_deadline(c.limits, most);
    while (!parser_->is_done()) {
      // The idle time starts again with each read but never reaches past the overall deadline, so
      // a trickle of bytes can't keep the connection open for good.
      c.stream.expires_at(std::min(std::chrono::steady_clock::now() + c.limits.body_idle_time, deadline));
      auto [ec, n] = co_await http::async_read_some(c.stream, c.buffer, *parser_, kTuple);
      // Tested before the general error so that it answers 413. The rest of the body stays unread,
      // which keeps the connection from being used again.
      if (ec == http::error::body_limit) co_return std::unexpected(BodyError{413, "the body is over its limit"});
      if (ec) {
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) c.eof_seen = true;
        co_return std::unexpected(BodyError{400, ec.message()});
      }
    }
    // Stops the timer, which would otherwise run out while the handler is working.
    c.stream.expires_never();
    co_return std::move(parser_->get().body());
  }

  // Without a read the head parser answers, and it is done only when the request has no body.
  bool finished() const { return parser_ ? parser_->is_done() : head_->is_done(); }
  bool used() const { return parser_.has_value(); }
  void end() { conn_ = nullptr; }

 private:
  Connection* conn_;
  http::request_parser<http::empty_body>* head_;
  bool expect_continue_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// Inserts rather than sets, so a name that occurs twice is sent twice. On false some headers may
// already be in the target, and the callers drop it and answer 500.
template <class Fields>
bool copy_headers(const Headers& from, Fields& to) {
  for (const auto& h : from.all()) {
    if (h.name.empty() || !is_clean_header_text(h.name) || !is_clean_header_text(h.value)) return false;
    to.insert(h.name, h.value);
  }
  return true;
}

// A bodiless answer for refusals that never reach a handler or whose headers can't be sent. 11
// stands for HTTP/1.1.
async::Task<bool> write_plain(Connection& c, unsigned status, bool keep) {
  http::response<http::empty_body> res{static_cast<http::status>(status), 11};
  res.content_length(0);
  res.keep_alive(keep);
  c.stream.expires_after(c.limits.write_idle_time);
  auto [ec, n] = co_await http::async_write(c.stream, res, kTuple);
  c.stream.expires_never();
  if (ec) co_return false;
  c.wrote = true;
  co_return true;
}

async::Task<bool> write_response(Connection& c, Response& r, bool keep, bool head_only) {
  // These statuses carry no body by the rules of HTTP; bytes after their head would be read as the
  // next answer.
  const bool no_body_status = r.status / 100 == 1 || r.status == 204 || r.status == 304;
  auto* text = std::get_if<std::string>(&r.body);
  const auto* file = std::get_if<FileBody>(&r.body);
  // A body that isn't text is taken to be a file. The length is read here because the text is
  // moved out below.
  const std::uint64_t length = text ? text->size() : file->length;

  if (text && !head_only && !no_body_status) {
    http::response<http::string_body> res{static_cast<http::status>(r.status), 11};
    if (!copy_headers(r.headers, res)) {
      auto refuse = write_plain(c, 500, false);
      co_return co_await std::move(refuse);
    }
    res.body() = std::move(*text);
    res.content_length(length);
    res.keep_alive(keep);
    c.stream.expires_after(c.limits.write_idle_time);
    auto [ec, n] = co_await http::async_write(c.stream, res, kTuple);
    c.stream.expires_never();
    if (ec) co_return false;
    c.wrote = true;
    co_return true;
  }

  // Comes here for files, for HEAD requests and for statuses without a body. A HEAD answer still
  // tells the length that a GET would have.
  http::response<http::empty_body> res{static_cast<http::status>(r.status), 11};
  if (!copy_headers(r.headers, res)) {
    auto refuse = write_plain(c, 500, false);
    co_return co_await std::move(refuse);
  }
  if (!no_body_status) res.content_length(length);
  res.keep_alive(keep);
  // Sends the head alone; the file's bytes are then written straight to the stream behind it.
  http::response_serializer<http::empty_body> sr(res);
  c.stream.expires_after(c.limits.write_idle_time);
  auto [ec, n] = co_await http::async_write_header(c.stream, sr, kTuple);
  if (ec) co_return false;
  c.wrote = true;
  if (head_only || no_body_status || !file) {
    c.stream.expires_never();
    co_return true;
  }

  // At most 64 KiB, and for a small file only its own length. The lower bound of 1 keeps the
  // buffer from being empty.
  std::vector<char> chunk(std::min<std::uint64_t>(kFileChunk, std::max<std::uint64_t>(length, 1)));
  std::uint64_t offset = file->offset;
  std::uint64_t left = length;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    // pread takes its offset from the call and leaves the descriptor's own position alone, so
    // answers sharing one descriptor don't disturb each other.
    const ssize_t got = ::pread(*file->fd, chunk.data(), want, static_cast<off_t>(offset));
    if (got <= 0) co_return false;  // the file shrank or failed: the answer ends early
    // Renewed for each piece: a large file may take long in all, as long as the peer keeps
    // accepting data.
    c.stream.expires_after(c.limits.write_idle_time);
    auto [wec, wn] = co_await asio::async_write(c.stream, asio::buffer(chunk.data(), static_cast<std::size_t>(got)), kTuple);
    if (wec) co_return false;
    // Moves on by what was read, which may be less than was asked. A file of 150000 bytes read in
    // full pieces goes out as 65536, 65536 and 18928.
    offset += static_cast<std::uint64_t>(got);
    left -= static_cast<std::uint64_t>(got);
  }
  c.stream.expires_never();
  co_return true;
}

// Borrows the stream, which run_websocket owns and keeps alive for the whole session. One read and
// one write may be under way together; Beast doesn't allow two of the same kind.
class BeastWebSocket final : public WebSocket {
 public:
  explicit BeastWebSocket(websocket::stream<beast::tcp_stream>& ws) : ws_(ws) {}

  async::Task<std::optional<std::string>> read() override {
    // Beast appends to the buffer, so without this a message would begin with the one before it.
    buffer_.clear();
    auto [ec, n] = co_await ws_.async_read(buffer_, kTuple);
    // An orderly close and a broken connection look the same to the session: no message.
    if (ec) co_return std::nullopt;
    co_return beast::buffers_to_string(buffer_.data());
  }

  async::Task<bool> write_text(std::string text) override {
    ws_.text(true);
    // The buffer only points at the text, which stays in this coroutine's frame until the write is
    // over.
    auto [ec, n] = co_await ws_.async_write(asio::buffer(text), kTuple);
    co_return !ec;
  }

  async::Task<void> close(std::uint16_t code, std::string reason) override {
    if (!ws_.is_open()) co_return;
    websocket::close_reason why;
    why.code = code;
    why.reason = reason;
    auto closed = co_await ws_.async_close(why, kTuple);
    (void)closed;  // a peer that is gone already is closed enough
  }

 private:
  websocket::stream<beast::tcp_stream>& ws_;
  beast::flat_buffer buffer_;
};

// Runs after the handler has answered 101 with a session. The stream is moved out of the
// connection, so the caller must not use it afterwards.
async::Task<void> run_websocket(Connection& c, http::request<http::empty_body> upgrade, Response& r) {
  websocket::stream<beast::tcp_stream> ws(std::move(c.stream));
  // Beast's handshake and idle timeouts apply from here; the TCP stream's own timer has to be off,
  // as serve_connection leaves it after the head.
  ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws.read_message_max(r.websocket_message_limit.value_or(c.limits.websocket_message_bytes));
  std::optional<std::string> protocol;
  // Copied because the decorator runs later, during the accept. Of the handler's headers only this
  // one is passed on.
  if (const auto* p = r.headers.find("sec-websocket-protocol")) protocol = *p;
  ws.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& res) {
    if (protocol) res.set(http::field::sec_websocket_protocol, *protocol);
  }));
  auto [ec] = co_await ws.async_accept(upgrade, kTuple);
  if (ec) co_return;
  BeastWebSocket socket(ws);
  auto session = (*r.websocket)(socket);
  co_await std::move(session);
  // A session that returned without closing is closed here with 1000, a normal end.
  if (ws.is_open()) {
    auto close = socket.close(1000, std::string());
    co_await std::move(close);
  }
}

// The permit shares the limiter's state: a drain still running when the
// runtime ends may outlive the server and its semaphore.
async::Task<void> linger_close(tcp::socket socket, async::SemaphorePermit permit) {
  boost::system::error_code ignored;
  // Ends the sending side first, then reads what the peer still sends. Closing with unread input
  // can make TCP send a reset, and that can destroy an answer the peer hasn't read yet.
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  beast::tcp_stream stream(std::move(socket));
  std::array<char, 4096> buffer{};
  const auto total = std::chrono::steady_clock::now() + kDrainTotal;
  // Moves forward with each piece that arrives, while the total stays fixed, so a peer that never
  // stops sending is cut off as well.
  auto idle = std::chrono::steady_clock::now() + kDrainIdle;
  while (true) {
    const auto deadline = std::min(total, idle);
    if (std::chrono::steady_clock::now() >= deadline) break;
    stream.expires_at(deadline);
    auto [ec, n] = co_await stream.async_read_some(asio::buffer(buffer), kTuple);
    if (ec == asio::error::interrupted) continue;
    if (ec || n == 0) break;
    idle = std::chrono::steady_clock::now() + kDrainIdle;
  }
  stream.socket().close(ignored);
  permit.release();
}

// Lingers only when something was written and the peer may still be sending; otherwise there is no
// answer to protect and the socket is closed at once.
void finish(Connection& c, const std::shared_ptr<async::Semaphore>& drains, const async::Executor& executor) {
  boost::system::error_code ignored;
  if (!c.wrote || c.eof_seen || !c.stream.socket().is_open()) {
    c.stream.socket().close(ignored);
    return;
  }
  auto permit = drains->try_acquire();
  // The semaphore bounds how many drains run together, and beyond that a plain close has to do.
  if (!permit) {
    c.stream.socket().close(ignored);
    return;
  }
  async::spawn(executor, "lingering close", linger_close(c.stream.release_socket(), std::move(*permit)));
}

// Copies the texts out of the parser, whose contents move away once the body is read. Repeated
// headers are added one by one.
Request to_request(const http::request<http::empty_body>& h, const std::optional<PeerAddress>& peer) {
  Request req;
  req.method = std::string(h.method_string());
  req.target = std::string(h.target());
  for (const auto& f : h) req.headers.add(std::string(f.name_string()), std::string(f.value()));
  req.peer = peer;
  return req;
}

// TooBig is answered with 431, while Failed gets no answer because the connection broke or ran out
// of time.
enum class HeadRead : std::uint8_t { Whole, TooBig, Failed };

// Reads until the buffer holds a whole head, counting its bytes and fields as
// they arrive: Beast's own limit lets a flood of empty fields through.
async::Task<HeadRead> read_head(Connection& c) {
  // Kept across reads, so a head that arrives in small pieces isn't scanned again from its start.
  std::size_t scanned = 0;
  std::size_t line_start = 0;
  std::size_t lines = 0;  // the request line and the fields
  // Set once for the whole head and not renewed by later reads, so sending one byte at a time
  // gains nothing.
  c.stream.expires_after(c.limits.header_time);
  while (true) {
    // Fetched again after each read, because preparing room may move the buffer's memory.
    const auto* data = static_cast<const char*>(c.buffer.data().data());
    for (; scanned < c.buffer.size(); ++scanned) {
      if (data[scanned] != '\n') continue;
      const std::size_t length = scanned - line_start;
      const bool empty = length == 0 || (length == 1 && data[line_start] == '\r');
      line_start = scanned + 1;
      // An empty line ends the head only after a request line; earlier ones are skipped but still
      // count as bytes. The size is scanned + 1 because the line feed itself belongs to the head.
      if (empty && lines > 0) co_return scanned + 1 <= c.limits.header_bytes ? HeadRead::Whole : HeadRead::TooBig;
      if (!empty) ++lines;
      // The extra one is the request line: with a limit of 100 fields, the 102nd line is refused.
      if (lines > c.limits.header_fields + 1) co_return HeadRead::TooBig;
    }
    // No end of the head has been found within the allowed bytes, so reading on can't help.
    if (c.buffer.size() >= c.limits.header_bytes) co_return HeadRead::TooBig;
    auto [ec, n] = co_await c.stream.async_read_some(c.buffer.prepare(kFirstRead), kTuple);
    if (ec) {
      if (ec == asio::error::eof) c.eof_seen = true;
      co_return HeadRead::Failed;
    }
    c.buffer.commit(n);
  }
}

// Closes a waiting connection from another thread, on the connection's own
// strand; the socket is forgotten before the connection's frame goes.
struct CloseTarget {
  tcp::socket* socket = nullptr;  // touched on the connection's strand only
};

// Clears the pointer on whichever way serve_connection ends, so a close that is posted but not yet
// run finds nothing to touch.
class ForgetOnExit {
 public:
  explicit ForgetOnExit(std::shared_ptr<CloseTarget> target) : target_(std::move(target)) {}
  ForgetOnExit(const ForgetOnExit&) = delete;
  ForgetOnExit& operator=(const ForgetOnExit&) = delete;
  ~ForgetOnExit() { target_->socket = nullptr; }

 private:
  std::shared_ptr<CloseTarget> target_;
};

async::Task<void> serve_connection(tcp::socket socket, std::optional<PeerAddress> peer,
                                   std::unique_ptr<ConnectionTable::Place> place, std::shared_ptr<const Handler> app,
                                   std::shared_ptr<async::Semaphore> drains, ServeLimits limits) {
  const auto executor = co_await asio::this_coro::executor;
  // The socket moves onto this task's strand: a WebSocket session reads and
  // writes at once, and Beast's inner steps of both must never run side by side.
  tcp::socket own(executor);
  {
    boost::system::error_code ec;
    // The protocol has to be asked for before release takes the descriptor away from the old
    // socket.
    const auto protocol = socket.local_endpoint(ec).protocol();
    if (!ec) own.assign(protocol, socket.release(ec), ec);
    if (ec) co_return;
  }
  Connection c{beast::tcp_stream(std::move(own)), beast::flat_buffer(), limits};
  auto target = std::make_shared<CloseTarget>(CloseTarget{&c.stream.socket()});
  // Declared after the connection and so destroyed before it; the pointer is gone while the socket
  // still exists.
  const ForgetOnExit forget(target);
  const auto close_to_make_room = [executor, target] {
    // The posted step holds its own share of the target, so it may run even after this
    // connection's frame is gone.
    asio::post(executor, [target] {
      boost::system::error_code ignored;
      if (target->socket) target->socket->close(ignored);
    });
  };

  bool keep = true;
  while (keep) {
    if (!place->wait(close_to_make_room)) break;
    // Bytes left from the last read are the start of the next request, so there is nothing to wait
    // for then.
    if (c.buffer.size() == 0) {
      // Waiting for the next request holds only a small buffer.
      c.buffer.shrink_to_fit();
      c.stream.expires_after(limits.idle_time);
      auto [ec, n] = co_await c.stream.async_read_some(c.buffer.prepare(kFirstRead), kTuple);
      if (ec) {
        if (ec == asio::error::eof) c.eof_seen = true;
        break;
      }
      c.buffer.commit(n);
    }

    auto reading = read_head(c);
    const HeadRead read = co_await std::move(reading);
    // The handler's working time must not count against the head's timer.
    c.stream.expires_never();
    if (read == HeadRead::Failed) break;
    if (read == HeadRead::TooBig) {
      // Where the next request would start isn't known here, so the connection can't be kept.
      auto refuse = write_plain(c, 431, false);
      co_await std::move(refuse);
      break;
    }
    // A request has begun: this connection is no longer one to close for room.
    if (!place->work()) break;

    // A fresh parser for each request. It reads the head only; ConnectionBody takes it over if the
    // body is wanted.
    http::request_parser<http::empty_body> head;
    head.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
    // The route decides a body's limit; the head alone never refuses one.
    head.body_limit(boost::none);
    beast::error_code ec;
    // Takes just the bytes of the head from the buffer. What remains is the body's start or the
    // next request.
    c.buffer.consume(head.put(c.buffer.data(), ec));
    if (ec || !head.is_header_done()) {
      auto refuse = write_plain(c, ec == http::error::header_limit ? 431 : 400, false);
      co_await std::move(refuse);
      break;
    }

    const auto& h = head.get();
    // Only a target that is a path is served; "*" or a full URL gets 400.
    if (h.target().empty() || h.target()[0] != '/') {
      auto refuse = write_plain(c, 400, false);
      co_await std::move(refuse);
      break;
    }
    Request req = to_request(h, peer);
    // Read before the handler runs, since reading the body moves the parser that h refers to.
    const bool keep_alive = h.keep_alive();
    const bool upgrade = websocket::is_upgrade(h);
    req.websocket_upgrade = upgrade;
    if (auto len = head.content_length()) req.content_length = *len;
    std::shared_ptr<ConnectionBody> body;
    // A request without a body is done already, and its body pointer stays null.
    if (!head.is_done()) {
      const auto* expect = req.headers.find("expect");
      body = std::make_shared<ConnectionBody>(c, head, expect && base::eq_ignore_ascii_case(*expect, "100-continue"));
      req.body = body;
    }

    Response res;
    try {
      // The call stands inside the try as well, so a handler that throws before giving back its
      // task is also answered with 500.
      auto task = (*app)(req);
      res = co_await std::move(task);
    } catch (const std::exception& e) {
      base::log_error(kLog, "a request handler failed error={}", e.what());
      res = Response::empty(500);
    }
    // An unread rest of the body would be taken for the next request, so the connection is kept
    // only when the body is done.
    const bool body_done = !body || body->finished();
    // The handler may have kept the body; from now on a read of it is refused and doesn't touch
    // this frame.
    if (body) body->end();

    if (res.websocket) {
      // A session needs a real upgrade request, the status 101 and an untouched body, because
      // reading the body would have emptied the head released below. Otherwise the answer is 500.
      if (upgrade && res.status == 101 && !(body && body->used())) {
        target->socket = nullptr;  // the stream moves into the session
        auto session = run_websocket(c, head.release(), res);
        co_await std::move(session);
        co_return;
      }
      res = Response::empty(500);
    }
    keep = keep_alive && body_done && res.status != 413 && res.status != 431;
    auto write = write_response(c, res, keep, req.method == "HEAD");
    // After a failed write the two sides may disagree about where an answer ends, so the
    // connection isn't used again.
    if (!co_await std::move(write)) break;
  }
  finish(c, drains, executor);
}

// Covers both the limit of this process and that of the whole system.
bool out_of_descriptors(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system;
}

// A connection taken close-on-exec by the call that takes it, for the same
// reason as the listener (listener.cpp): nothing in between can hand it to a
// child. The listener is non-blocking, so a connection gone before it is taken
// only means waiting again.
async::Task<std::tuple<boost::system::error_code, tcp::socket>> accept_closed_on_exec(tcp::acceptor& acceptor) {
  for (;;) {
    const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      boost::system::error_code ec;
      const auto protocol = acceptor.local_endpoint(ec).protocol();
      tcp::socket socket(acceptor.get_executor());
      if (!ec) socket.assign(protocol, fd, ec);
      // The socket didn't take the descriptor over, so it has to be closed by hand or it would
      // leak.
      if (ec) ::close(fd);
      co_return std::tuple{ec, std::move(socket)};
    }
    // A signal means trying again at once, no waiting connection means waiting for one, and
    // another error goes to the caller.
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      co_return std::tuple{boost::system::error_code(errno, boost::system::system_category()),
                           tcp::socket(acceptor.get_executor())};
    }
    auto [ec] = co_await acceptor.async_wait(tcp::acceptor::wait_read, kTuple);
    if (ec) co_return std::tuple{ec, tcp::socket(acceptor.get_executor())};
  }
}

}  // namespace

// The base time plus the time the limit takes at the slowest allowed rate. The division is split
// so that limit * 1000 isn't formed: 1500 bytes at 1000 a second give 1000 + 500 ms. A rate of 0
// counts as 1, and the added time is capped at INT32_MAX ms, about 24 days.
std::chrono::milliseconds body_deadline(const ServeLimits& limits, std::uint64_t limit) {
  const std::uint64_t rate = std::max<std::uint64_t>(limits.body_bytes_per_second, 1);
  const std::uint64_t ms = limit / rate * 1000 + limit % rate * 1000 / rate;
  return limits.body_time + std::chrono::milliseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(ms, INT32_MAX)));
}

async::Task<void> serve_connections(TcpListener listener, std::shared_ptr<const Handler> app,
                                    std::shared_ptr<async::Semaphore> drains, ServeLimits limits) {
  auto& acceptor = listener.impl().acceptor;
  const auto executor = co_await asio::this_coro::executor;
  // The caps come from the descriptor limit, raised first.
  const std::uint64_t descriptors = raise_descriptor_limit();
  auto table = std::make_shared<ConnectionTable>(limits.connections.value_or(connection_caps(descriptors)));
  while (true) {
    auto [ec, socket] = co_await accept_closed_on_exec(acceptor);
    if (ec) {
      // The acceptor was closed or cancelled, which is the ordinary way for this loop to end.
      if (ec == asio::error::operation_aborted) co_return;
      // The peer left before it was accepted; the listener itself is fine, so there is no pause
      // and no log line.
      if (ec == asio::error::connection_refused || ec == asio::error::connection_reset ||
          ec == asio::error::connection_aborted) {
        continue;
      }
      // Out of descriptors, the oldest connection waiting for a request gives
      // its own back, so that the next accept finds one.
      if (out_of_descriptors(ec)) (void)table->close_oldest_waiting();
      base::log_error(kLog, "accept error: {}", ec.message());
      // Without the pause an error that persists would spin this loop and flood the log.
      auto pause = async::sleep_for(std::chrono::seconds(1));
      co_await std::move(pause);
      continue;
    }
    const std::optional<PeerAddress> peer = peer_of(socket);
    // The place is taken before the task starts, so connections accepted quickly after one another
    // are already counted. Peers without a known address share the empty text.
    auto place = table->admit(peer ? peer->ip_text() : std::string());
    boost::system::error_code ignored;
    if (!place) {
      // Every connection is busy and the caps are reached.
      socket.close(ignored);
      continue;
    }
    // Turns off Nagle's algorithm, so small writes such as WebSocket messages aren't held back.
    socket.set_option(tcp::no_delay(true), ignored);
    // The place moves into the task and is given up when the task ends, so the loop doesn't have
    // to track its connections.
    async::spawn(executor, "http connection",
                 serve_connection(std::move(socket), peer, std::move(place), app, drains, limits));
  }
}

}  // namespace corvalith::server
