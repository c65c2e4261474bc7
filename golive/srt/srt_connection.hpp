// The SRT connection of one direct destination: caller, listener or
// rendezvous on Debian's libsrt, or SRTLA bonding, where the SRT socket calls
// a relay on this computer and the SRTLA sender carries its datagrams over
// several links. Blocking libsrt calls run on the blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/direct/link_error.hpp"
#include "golive/srt/srtla_sender.hpp"

namespace corvalith::golive {

inline constexpr auto kSrtConnectLimit = std::chrono::seconds(10);

// A connected SRT socket, closed when dropped.
class SrtSocket {
 public:
  SrtSocket() = default;
  explicit SrtSocket(int fd) : fd_(fd) {}
  SrtSocket(SrtSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  SrtSocket& operator=(SrtSocket&& o) noexcept;
  ~SrtSocket();

  [[nodiscard]] int fd() const { return fd_; }
  // One message in live mode (1,316 bytes of TS at most); its error text on failure.
  [[nodiscard]] std::expected<void, std::string> send(ByteView message);

  struct Stats {
    std::chrono::microseconds rtt{0};
    std::int64_t sent = 0;
    std::int64_t lost = 0;
    std::int64_t resent = 0;
  };
  [[nodiscard]] std::optional<Stats> stats() const;

 private:
  int fd_ = -1;
};

struct DirectConnection {
  SrtSocket socket;
  std::optional<SrtlaHandle> srtla;  // dropping it stops the SRTLA sender
};

// `latency`: used as is when given; else the address's latency option.
async::Task<std::expected<DirectConnection, LinkError>> connect_direct(std::optional<std::chrono::microseconds> latency,
                                                                       std::string address, std::string key,
                                                                       DirectTarget target);

}  // namespace corvalith::golive
