// The SRTLA sender task: the SRT socket calls a relay socket on 127.0.0.1; the
// task spreads what arrives there over one UDP socket per link and hands the
// receiver's answers back. Dropping the handle stops it and its sockets.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/async/runtime.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/srt/srtla_state.hpp"

namespace corvalith::golive {

struct SrtlaLinkSocket {
  std::string name;
  UdpSocket socket;  // bound on the link, connected to the receiver
};

// How each link did, as the last tick saw it.
struct SrtlaStats {
  std::mutex lock;
  std::vector<LinkStat> links;
};

[[nodiscard]] std::vector<LinkStat> link_stats_snapshot(SrtlaStats& stats);

class SrtlaHandle {
 public:
  SrtlaHandle(async::AbortHandle task, std::shared_ptr<SrtlaStats> stats)
      : task_(std::move(task)), stats_(std::move(stats)) {}
  SrtlaHandle(SrtlaHandle&&) noexcept = default;
  SrtlaHandle& operator=(SrtlaHandle&&) noexcept = default;
  ~SrtlaHandle() { task_.abort(); }
  [[nodiscard]] const std::shared_ptr<SrtlaStats>& stats() const { return stats_; }

 private:
  async::AbortHandle task_;
  std::shared_ptr<SrtlaStats> stats_;
};

[[nodiscard]] SrtlaHandle start_srtla_sender(const async::Executor& executor, UdpSocket relay,
                                             std::vector<SrtlaLinkSocket> links, SrtlaGroupId group_id);

}  // namespace corvalith::golive
