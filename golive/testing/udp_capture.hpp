// Tests only: every datagram that reaches a UDP port on 127.0.0.1 written to
// a file, as a receiver's output of MPEG-TS over UDP is read back.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "golive/testing/udp_room.hpp"

namespace corvalith::golive::testing {

// What a receiver hands on over UDP, written to a file.
class UdpCapture {
 public:
  explicit UdpCapture(const std::filesystem::path& file) : out_(file, std::ios::binary) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    make_room_for_seconds(fd_);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    timeval tv{0, 100000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    thread_ = std::thread([this] {
      std::uint8_t b[2048];
      while (!done_) {
        const auto n = ::recv(fd_, b, sizeof b, 0);
        if (n > 0) out_.write(reinterpret_cast<const char*>(b), n);
      }
    });
  }
  ~UdpCapture() {
    done_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port = 0;

 private:
  std::ofstream out_;
  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace corvalith::golive::testing
