// Tests only: a UDP receive queue with room for seconds of media. On a loaded
// machine a test's receiving thread may not run for a while, and a full queue
// drops what only a real receiver would ask for again.
#pragma once

#include <sys/socket.h>

namespace corvalith::golive::testing {

inline void make_room_for_seconds(int fd) {
  const int room = 8 << 20;
  // Past the system's cap where the test may (root), else up to the cap.
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  }
}

}  // namespace corvalith::golive::testing
