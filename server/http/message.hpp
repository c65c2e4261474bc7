// The server's own view of an HTTP exchange: a request with its head, its
// peer and a body that is read only when a handler asks for it, and a response
// whose body is text or a range of an open file. The Beast connection loop
// converts to and from these, so routes, checks and handlers never include
// Beast.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "core/access/api_key_scope.hpp"

namespace corvalith::server {

struct Header {
  std::string name;
  std::string value;
};

// Printable ASCII, tab allowed: the only header text the checks read.
bool is_visible_header_text(std::string_view text);

// Header fields in arrival order; names compare without regard to ASCII case.
class Headers {
 public:
  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Replaces every earlier field of that name.
  void set(std::string_view name, std::string value);
  void add(std::string name, std::string value);
  void remove(std::string_view name);
  const std::vector<Header>& all() const { return items_; }

 private:
  std::vector<Header> items_;
};

// The connection's peer, without Asio's types.
struct PeerAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
  std::uint16_t port = 0;

  static PeerAddress v4_address(std::array<std::uint8_t, 4> b, std::uint16_t port);
  // Loopback: 127.0.0.0/8, ::1, or ::ffff:127.x.y.z.
  bool is_loopback() const;
  // Dotted IPv4 or IPv6 text, without the port.
  std::string ip_text() const;
};

// Why a body did not arrive: 413 over the limit, 400 anything else.
struct BodyError {
  unsigned status = 400;
  std::string text;
};

// Reads the request's body on demand, from the connection that carries it.
class BodySource {
 public:
  virtual ~BodySource() = default;
  // The whole body, at most `limit` bytes; once per request.
  virtual async::Task<std::expected<std::string, BodyError>> read_all(std::uint64_t limit) = 0;
};

// Who relayed a request from a paired device (attached by the remote layer).
enum class RemoteRole : std::uint8_t { Owner, Mod };
struct RemotePrincipal {
  std::string device_id;
  RemoteRole role = RemoteRole::Owner;
};

// The API key a request was let in with (attached by the authentication).
struct ApiKeyPrincipal {
  std::string id;
  std::string name;
  std::vector<core::ApiKeyScope> scopes;
  std::optional<std::int64_t> expires_at;  // Unix ms
};

// A body limit not set by any route table, and what a body may grow to then.
inline constexpr std::uint64_t kNoBodyLimit = 0;
inline constexpr std::uint64_t kUnsetBodyLimit = 2'097'152;

struct Request {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // origin form: path and optional query
  Headers headers;
  std::optional<PeerAddress> peer;
  std::optional<RemotePrincipal> remote;
  std::optional<ApiKeyPrincipal> api_key;

  std::optional<std::uint64_t> content_length;  // declared; none for chunked or no body
  std::shared_ptr<BodySource> body;             // none: the request has no body to read
  std::uint64_t body_limit = kNoBodyLimit;      // set by the matched route
  bool websocket_upgrade = false;               // the head asks for a WebSocket (set by the connection)

  // Filled by the router: the parameters of the matched path, decoded.
  std::vector<std::pair<std::string, std::string>> params;
  // The path seen by the current router (a nested router sees it without its prefix).
  std::string route_path;

  std::string_view path() const;
  // The text after "?", when there is one.
  std::optional<std::string_view> query() const;
  const std::string* param(std::string_view name) const;
};

// A part of an open file, read while the body is sent.
struct FileBody {
  std::shared_ptr<int> fd;  // closed when the last holder goes
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// A WebSocket session that has taken the connection over.
class WebSocket {
 public:
  virtual ~WebSocket() = default;
  // The next text or binary message; nothing once the peer has closed or failed.
  virtual async::Task<std::optional<std::string>> read() = 0;
  // False once the connection is gone. One write at a time.
  virtual async::Task<bool> write_text(std::string text) = 0;
  virtual async::Task<void> close(std::uint16_t code, std::string reason) = 0;
};

using WebSocketSession = std::function<async::Task<void>(WebSocket&)>;

struct Response {
  unsigned status = 200;
  Headers headers;
  std::variant<std::string, FileBody> body;
  // Set by a handler that accepts a WebSocket upgrade; the connection runs it
  // after the handshake.
  std::shared_ptr<WebSocketSession> websocket;
  // The largest message the session reads; none: the server's own limit.
  std::optional<std::size_t> websocket_message_limit;

  static Response empty(unsigned status);
  static Response text(unsigned status, std::string content_type, std::string body);
  static Response redirect(unsigned status, std::string location);
};

}  // namespace corvalith::server
