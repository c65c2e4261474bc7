// Tests only: a small obs-websocket 5 server on 127.0.0.1 (a port the system
// picks) that speaks the wire format OBS does: Hello with an optional
// salted-SHA-256 challenge, Identify (a wrong answer closes with 4009), then
// each request answered by the test's function. "Silent" accepts the TCP
// connection and never answers, like a host that isn't OBS.
#pragma once

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "obs/client/obs_client.hpp"

namespace corvalith::obs::testing {

// What a test's handler returns for one request. The data is sent only with code 100; with another
// code the client gets just the status.
struct FakeReply {
  std::uint16_t code = 100;  // the request status; 100 is success
  json::Value data = json::Value::object();
};

struct FakeObsOptions {
  std::optional<std::string> password;
  std::string websocket_version = "5.1.0";
  std::optional<std::string> studio_version;  // in the Hello only when set
  // Sent back after Identify, while the Hello always offers version 1, so a test can make the two
  // differ.
  std::int64_t negotiated_rpc = 1;
  bool silent = false;
};

// One thread accepts connections and each connection gets its own session thread, all using
// blocking calls. The mutex guards the recorded requests and the list of open sockets; the handler
// and options are set before the first thread starts. The destructor ends the blocking calls by
// shutting the sockets down, then joins the threads.
class FakeObs {
 public:
  using Handler = std::function<FakeReply(const std::string& type, const json::Value& data)>;

  explicit FakeObs(Handler handler, FakeObsOptions options = {})
      : handler_(std::move(handler)), options_(std::move(options)), acceptor_(io_) {
    namespace ip = boost::asio::ip;
    // Port 0 lets the system choose a free one, so several servers can run side by side; the real
    // number can be read only after bind.
    ip::tcp::endpoint at(ip::make_address("127.0.0.1"), 0);
    acceptor_.open(at.protocol());
    acceptor_.bind(at);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // The thread starts last, when the port is known and the socket already listens. A client can
    // therefore connect as soon as the constructor returns, even if accept hasn't been reached
    // yet.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeObs() {
    // Set before the listener is shut down, so that the accepting thread sees it once it wakes and
    // leaves its loop.
    stopping_ = true;
    boost::system::error_code ec;
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);  // wakes the blocking accept
    {
      std::lock_guard lock(mutex_);
      // Shutting down, unlike closing, makes a blocked read in the session return while that
      // thread still owns its socket.
      for (auto* s : open_) s->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    }
    thread_.join();
    // Closed only once the accepting thread is gone: closing under its accept is a race.
    acceptor_.close(ec);
    // The accepting thread is the one that adds to this list, so it must be joined first;
    // otherwise the list could grow while it is walked.
    for (auto& t : sessions_) t.join();
  }

  std::uint16_t port() const { return port_; }

  // The request types in the order they came.
  std::vector<std::string> requests() const {
    // Returns a copy made under the lock, since session threads may be adding requests while a
    // test looks.
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<json::Value> request_data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }

 private:
  void serve() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      // The socket is moved into the thread's function, and mutable is needed so that it can be
      // moved on into session.
      sessions_.emplace_back([this, s = std::move(socket)]() mutable { session(std::move(s)); });
    }
  }

  void session(boost::asio::ip::tcp::socket socket) {
    namespace beast = boost::beast;
    {
      std::lock_guard lock(mutex_);
      // The pointer is to this function's own parameter, so it is valid only until the function
      // returns. Each way out below must call forget first, or the destructor would shut down a
      // dead socket.
      open_.push_back(&socket);
    }
    auto forget = [&] {
      std::lock_guard lock(mutex_);
      std::erase(open_, &socket);
    };
    if (options_.silent) {
      char byte;
      boost::system::error_code ec;
      // Reads and drops whatever the client sends, including its websocket handshake, until the
      // client hangs up or the destructor shuts the socket down.
      socket.read_some(boost::asio::buffer(&byte, 1), ec);
      while (!ec && !stopping_) socket.read_some(boost::asio::buffer(&byte, 1), ec);
      forget();
      return;
    }
    // The stream only refers to the socket, so the pointer in open_ still reaches the connection
    // while the stream is in use.
    beast::websocket::stream<boost::asio::ip::tcp::socket&> ws(socket);
    boost::system::error_code ec;
    ws.accept(ec);
    if (ec) return forget();
    const std::string salt = "c2FsdHNhbHQ=", challenge = "Y2hhbGxlbmdl";
    json::Value hello = json::Value::object();
    hello["obsWebSocketVersion"] = options_.websocket_version;
    hello["rpcVersion"] = 1;
    if (options_.studio_version) hello["obsStudioVersion"] = *options_.studio_version;
    if (options_.password) {
      hello["authentication"] = json::Value::object();
      hello["authentication"]["salt"] = salt;
      hello["authentication"]["challenge"] = challenge;
    }
    send(ws, 0, std::move(hello), ec);
    // The loop ends on a failed read or write, on text that isn't JSON, or on a refused login.
    // Each of these leads to forget at the end.
    for (bool identified = false; !ec;) {
      beast::flat_buffer buffer;
      ws.read(buffer, ec);
      if (ec) break;
      auto message = json::parse_value(beast::buffers_to_string(buffer.data()));
      if (!message) break;
      const auto op = (*message)["op"].get<int>();
      const json::Value& d = (*message)["d"];
      if (!identified && op == 1) {
        if (options_.password) {
          const auto want = obs_auth_response(*options_.password, salt, challenge);
          // A missing answer is refused just like a wrong one.
          if (!d.contains("authentication") || d["authentication"] != want) {
            ws.close(beast::websocket::close_reason(static_cast<beast::websocket::close_code>(4009), "Authentication failed."), ec);
            break;
          }
        }
        json::Value ok = json::Value::object();
        ok["negotiatedRpcVersion"] = options_.negotiated_rpc;
        send(ws, 2, std::move(ok), ec);
        identified = true;
        continue;
      }
      // Other message kinds are skipped without an answer, including a second Identify.
      if (op != 6) continue;
      const std::string type = d["requestType"].get<std::string>();
      const json::Value data = d.contains("requestData") ? d["requestData"] : json::Value();
      {
        // The request is recorded before it is answered, so a client that has its reply can count
        // on finding the request in requests(). The lock is released before the handler runs, so
        // the handler may call requests() or request_data() itself without a deadlock.
        std::lock_guard lock(mutex_);
        requests_.push_back(type);
        data_.push_back(data);
      }
      // Runs on the session's thread, so with several connections the handler can be called from
      // several threads at once and must guard what it shares.
      FakeReply reply = handler_(type, data);
      json::Value answer = json::Value::object();
      answer["requestType"] = type;
      // The id is echoed as it came, because that is how a client matches the reply to its
      // request.
      answer["requestId"] = d["requestId"];
      answer["requestStatus"] = json::Value::object();
      answer["requestStatus"]["result"] = reply.code == 100;
      answer["requestStatus"]["code"] = reply.code;
      if (reply.code == 100) answer["responseData"] = std::move(reply.data);
      send(ws, 7, std::move(answer), ec);
    }
    forget();
  }

  template <class Ws>
  static void send(Ws& ws, int op, json::Value d, boost::system::error_code& ec) {
    json::Value m = json::Value::object();
    m["op"] = op;
    m["d"] = std::move(d);
    ws.text(true);
    ws.write(boost::asio::buffer(json::value_to_text(m)), ec);
  }

  Handler handler_;
  FakeObsOptions options_;
  // Declared before the acceptor, which is built from it and must be destroyed first.
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<json::Value> data_;
  std::vector<boost::asio::ip::tcp::socket*> open_;
  std::thread thread_;
  std::vector<std::thread> sessions_;
};

}  // namespace corvalith::obs::testing
