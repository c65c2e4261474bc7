// The RIST sender of one destination: the stream as MPEG-TS in RTP packets of
// seven TS packets over every network link of the destination, the last 4,096
// packets kept to send again what the receiver asks for, a sender report and
// an echo request every 250 ms, the login of the main profile, and the link's
// figures once a second. Simple profile: RTP to an even port, RTCP to the
// next; main profile: everything in one GRE tunnel, optionally encrypted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/async/task.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/rist/rist_session.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kRistResendRoom = 4096;
inline constexpr std::uint16_t kRistDataSourcePort = 1971;
inline constexpr std::uint16_t kRistDataDestinationPort = 1968;

// What the media and control sides of one connection share.
struct RistConnection {
  std::shared_ptr<RistMainSession> main;  // none: the simple profile
  std::vector<std::shared_ptr<UdpSocket>> data_sockets;
  SocketAddress data_address;
  std::mutex resend_lock;  // held only to append or collect, never across a send
  std::deque<std::pair<std::uint16_t, SharedBytes>> resend;
  std::atomic<std::uint64_t> sent{0};
  std::atomic<std::uint64_t> asked_again{0};
  std::atomic<std::uint64_t> sent_again{0};
  std::uint32_t ssrc = 0;  // lowest bit clear; resends carry ssrc + 1
};

struct RistSender {
  std::string label;  // "host:port" as the address writes it
  std::chrono::steady_clock::time_point origin;
  std::shared_ptr<RistConnection> connection;
  std::uint16_t next_seq = 0;
};

// The RTP packet of one 1,316-byte payload at `elapsed` since the clock origin.
[[nodiscard]] Bytes rist_rtp_packet(std::uint16_t seq, std::chrono::microseconds elapsed, std::uint32_t ssrc,
                                    ByteView payload);

// Wraps for the profile and sends on every data socket: fine when one took it.
// Before a login has succeeded nothing leaves, and that is fine too.
[[nodiscard]] std::expected<void, std::error_code> rist_send_all(RistConnection& c, ByteView packet);

// Builds, sends and keeps one RTP packet; Broken with the label when no link took it.
[[nodiscard]] std::expected<void, LinkError> send_rist_rtp(RistSender& sender, ByteView payload);

// The kept packets of the numbers asked for again, oldest first; numbers no
// longer kept are skipped.
[[nodiscard]] std::vector<SharedBytes> rist_packets_asked_for(RistConnection& c, const std::vector<std::uint16_t>& seqs);

// The media side and the control side together until either ends.
async::Task<DirectOutcome> run_rist_session(RistSender sender, MediaHub& hub, std::uint64_t generation,
                                            StatusWriter& status, std::vector<std::shared_ptr<UdpSocket>> control,
                                            SocketAddress control_address);

// One attempt of a rist:// destination: checks, resolution, a socket per link, the session.
async::Task<DirectOutcome> run_rist_attempt(const DirectDestination& destination, MediaHub& hub, StatusWriter& status,
                                            std::uint64_t generation);

}  // namespace corvalith::golive
