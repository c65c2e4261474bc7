// Benchmarks only: an FFmpeg RTMP server on a free loopback port that takes one
// stream and throws it away, standing in for a platform's ingest.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <fmt/core.h>

#include "bench/process_usage.hpp"
#include "golive/testing/peers.hpp"

namespace bench {

struct Receiver {
  int port = 0;
  pid_t pid = -1;
};

inline Receiver start_receiver() {
  namespace testing = corvalith::golive::testing;
  Receiver r;
  r.port = testing::free_port();
  r.pid = spawn_quiet({"ffmpeg", "-hide_banner", "-loglevel", "error", "-listen", "1", "-i",
                       fmt::format("rtmp://127.0.0.1:{}/live/key", r.port), "-c", "copy", "-f", "null", "-"});
  testing::wait_for_listen_socket(static_cast<std::uint16_t>(r.port));
  return r;
}

}  // namespace bench
