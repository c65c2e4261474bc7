// Tests only: an HTTP server on 127.0.0.1, at a port the system picks, for the
// tests of what reads from the web. It reads each request's head, sends the
// reply the test's function makes of it and closes the connection, one
// connection at a time.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "base/testing/loopback_listener.hpp"

namespace corvalith::base::testing {

class LoopbackHttp {
 public:
  // The whole reply to one request's head (request line and headers).
  using Answer = std::function<std::string(const std::string& head)>;

  explicit LoopbackHttp(Answer answer) : answer_(std::move(answer)) {
    const auto listening = base::testing::listen_on_loopback();
    fd_ = listening.fd;
    port_ = listening.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttp() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::string url(std::string_view path) const { return base() + std::string(path); }

 private:
  void serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      const std::string reply = answer_(head);
      (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  Answer answer_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// The path of a request's head ("GET /a?b HTTP/1.1" gives "/a?b").
inline std::string request_path(std::string_view head) {
  const auto start = head.find(' ');
  if (start == std::string_view::npos) return {};
  const auto end = head.find(' ', start + 1);
  return std::string(head.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
}

}  // namespace corvalith::base::testing
