// Tests only: a TCP socket listening on 127.0.0.1 at a port the system picks,
// for the small servers of the tests. The caller owns and closes `fd`.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace corvalith::base::testing {

struct LoopbackListener {
  int fd = -1;
  std::uint16_t port = 0;
};

inline LoopbackListener listen_on_loopback(int backlog = 16) {
  LoopbackListener out;
  out.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  (void)::bind(out.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  (void)::getsockname(out.fd, reinterpret_cast<sockaddr*>(&addr), &len);
  out.port = ntohs(addr.sin_port);
  (void)::listen(out.fd, backlog);
  return out;
}

}  // namespace corvalith::base::testing
