// The one HTTPS client of the platform connectors, over libcurl: a request
// runs on the blocking pool while the calling task waits. Connections, DNS
// answers and TLS sessions are shared by every request of one client, so
// calls to one platform reuse their connections. Certificates are checked
// against the system's authorities (or the bundle a test names), proxies
// come from the usual environment variables, and no redirect is followed.
//
//   http::Client client({.user_agent = "Corvalith/0.1.0"});
//   auto answer = co_await client.send({.method = "GET", .url = base + "/users"});
//   if (!answer) ... answer.error().text ...   // curl's description, without the address
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"

namespace corvalith::connector::http {

// An answer body larger than this is refused: platform answers are small, and
// a peer that streams without end must not fill the memory.
inline constexpr std::size_t kDefaultBodyLimit = 16 * 1024 * 1024;

struct Header {
  std::string name;
  std::string value;
  bool sensitive = false;  // a credential: never logged or shown
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::optional<std::string> body;
  // Replaces the client's whole-request limit for this one request.
  std::optional<std::chrono::milliseconds> timeout;
  std::size_t body_limit = kDefaultBodyLimit;
};

struct Response {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;

  // The first header of that name (compared without case).
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

// No answer: no connection, TLS refused, a time limit, a request that can't be
// built, a body past its limit. The text is the client's, never the address.
struct TransportError {
  std::string text;
  friend bool operator==(const TransportError&, const TransportError&) = default;
};

struct ClientOptions {
  std::string user_agent;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{20'000};
  // A PEM file of the authorities to trust instead of the system's (tests).
  std::string ca_bundle;
};

// Copies share one connection pool.
class Client {
 public:
  explicit Client(ClientOptions options = {});

  [[nodiscard]] async::Task<std::expected<Response, TransportError>> send(Request request) const;
  [[nodiscard]] const ClientOptions& options() const;

  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

// "Corvalith/" and the program's version.
[[nodiscard]] std::string product_user_agent();

// A header value may hold no byte below 32 but tab, and no 127.
[[nodiscard]] bool valid_header_value(std::string_view value) noexcept;

}  // namespace corvalith::connector::http
