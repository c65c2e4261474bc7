// SRTLA bonding without I/O: one SRT connection spread over several network
// links by a congestion window per link, the links registered with the
// receiver as one group, kept alive, and brought back when they go quiet.
// The sender task (srtla_sender.hpp) feeds it datagrams and ticks and carries
// out the sends it asks for.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

using SrtlaClock = std::chrono::steady_clock;

inline constexpr std::uint16_t kSrtlaReg1 = 0x9200;
inline constexpr std::uint16_t kSrtlaReg2 = 0x9201;
inline constexpr std::uint16_t kSrtlaReg3 = 0x9202;
inline constexpr std::uint16_t kSrtlaRegErr = 0x9210;
inline constexpr std::uint16_t kSrtlaRegNgp = 0x9211;
inline constexpr std::uint16_t kSrtlaKeepalive = 0x9000;
inline constexpr std::uint16_t kSrtlaAck = 0x9100;
inline constexpr std::uint16_t kSrtAck = 0x8002;
inline constexpr std::uint16_t kSrtNak = 0x8003;
inline constexpr std::size_t kSrtlaLogSize = 256;
inline constexpr std::int32_t kSrtlaStartWindow = 20000;

using SrtlaGroupId = std::array<std::uint8_t, 256>;

struct SrtlaLink {
  std::string name;
  SrtlaClock::time_point last_sent{};
  std::optional<SrtlaClock::time_point> last_rcvd;
  std::array<std::int32_t, kSrtlaLogSize> pkt_log{};  // -1: empty
  std::size_t pkt_idx = 0;
  std::uint64_t sent = 0;
  std::int32_t window = kSrtlaStartWindow;  // thousandths of a packet
  std::int32_t in_flight = 0;

  SrtlaLink(std::string n, SrtlaClock::time_point now) : name(std::move(n)), last_sent(now) { pkt_log.fill(-1); }
  [[nodiscard]] bool live(SrtlaClock::time_point now) const;
};

struct LinkStat {
  std::string name;
  std::uint64_t sent = 0;
  std::int32_t window = 0;  // whole packets
  bool up = false;
  bool operator==(const LinkStat&) const = default;
};

// A datagram for one link.
struct LinkSend {
  std::size_t link = 0;
  Bytes datagram;
};

struct SrtlaState {
  std::vector<SrtlaLink> links;
  SrtlaGroupId group_id{};
  SrtlaClock::time_point next_reg{};
  std::optional<std::pair<std::size_t, SrtlaClock::time_point>> pending;  // a REG1 waiting for its answer
};

// REG1 or REG2: the type, then the 256 bytes of the group id.
[[nodiscard]] Bytes build_srtla_reg_packet(std::uint16_t type, const SrtlaGroupId& group_id);

// The live link with the best window for its packets in flight; the earlier on a tie.
[[nodiscard]] std::optional<std::size_t> select_srtla_link(const SrtlaState& state, SrtlaClock::time_point now);

// A datagram from the SRT socket went out on `link` (or failed to).
void note_srtla_sent(SrtlaState& state, std::size_t link, ByteView datagram, SrtlaClock::time_point now);
void note_srtla_send_failed(SrtlaState& state, std::size_t link);

struct ControlResult {
  bool pass_on = false;  // hand the datagram to the SRT socket
  std::vector<LinkSend> sends;
};

// The bookkeeping of one datagram from a link.
[[nodiscard]] ControlResult handle_srtla_control(SrtlaState& state, std::size_t link, ByteView datagram,
                                                 SrtlaClock::time_point now);

struct TickResult {
  std::vector<LinkSend> sends;
  std::vector<std::string> went_quiet;  // links reset this tick, to log
};

// Every 250 ms: keepalives, quiet links reset, registration repeated.
[[nodiscard]] TickResult srtla_tick(SrtlaState& state, SrtlaClock::time_point now);

[[nodiscard]] std::vector<LinkStat> srtla_link_stats(const SrtlaState& state, SrtlaClock::time_point now);

}  // namespace corvalith::golive
