// Tests only: an upload speed test on 127.0.0.1 for the upload check, which
// reads every POST to its last byte and counts it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "base/testing/loopback_listener.hpp"

namespace corvalith::engine::testing {

// An upload speed test on 127.0.0.1: reads each POST to its last byte, then
// answers with `status` once `hold` is false.
class SpeedSink {
 public:
  explicit SpeedSink(int status) : status_(status) {
    const auto listening = base::testing::listen_on_loopback();
    fd_ = listening.fd;
    port_ = listening.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~SpeedSink() {
    hold = false;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::atomic<bool> hold{false};
  std::atomic<int> posts{0};
  std::atomic<std::uint64_t> bytes{0};

 private:
  void serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      char buf[65536];
      std::size_t body_at = std::string::npos;
      std::uint64_t want = 0;
      for (;;) {
        const auto n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        if (body_at == std::string::npos && (body_at = in.find("\r\n\r\n")) != std::string::npos) {
          body_at += 4;
          auto at = in.find("ontent-Length: ");
          if (at == std::string::npos) at = in.find("ontent-length: ");
          if (at != std::string::npos) want = std::stoull(in.substr(at + 15));
        }
        if (body_at != std::string::npos && in.size() - body_at >= want) break;
      }
      if (in.starts_with("POST /__up ")) {
        ++posts;
        bytes += want;
      }
      while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  int status_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace corvalith::engine::testing
