/*
 * Builds the control packets a RIST sender emits and turns a receiver's loss reports back into RTP
 * sequence numbers. Both builders append fields in wire order behind a fixed four-byte header and
 * take wall-clock time from the same NTP function. The reader walks a compound packet and collects
 * from two request formats into one list.
 */
#include "golive/rist/rtcp.hpp"

#include <algorithm>

#include "golive/wire/rtcp_walk.hpp"

namespace corvalith::golive {
namespace {

constexpr std::uint64_t kNtpFrom1900 = 2208988800ULL;
constexpr std::uint8_t kApp = 204;
constexpr std::uint32_t kMaxRangeExtra = 512;

}  // namespace

std::uint64_t ntp_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives a negative count, which would turn into a huge unsigned value
  // below, so it is held at 0.
  const auto ns = std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count(), 0);
  const std::uint64_t seconds = static_cast<std::uint64_t>(ns / 1'000'000'000) + kNtpFrom1900;
  // The remainder is under 10^9, below 2^30, so the shift can't overflow 64 bits. Half a second
  // gives 0x80000000.
  const std::uint64_t fraction = (static_cast<std::uint64_t>(ns % 1'000'000'000) << 32) / 1'000'000'000;
  return seconds << 32 | fraction;
}

Bytes rtcp_sender_report(std::uint32_t ssrc, std::chrono::steady_clock::time_point start) {
  Bytes out{0x80, 0xC8, 0x00, 0x06};
  put_u32(out, ssrc);
  put_u64(out, ntp_now());
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  // Microseconds times 9/100 are 90 kHz ticks: 1,000,000 us gives 90,000. The cast lets the count
  // wrap at 2^32.
  put_u32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(us, 0)) * 9 / 100));
  put_u32(out, 0);
  put_u32(out, 0);
  // SDES: SSRC, CNAME (type 1, length 9, "corvalith"), the end byte, zeros to a multiple of 4.
  Bytes sdes{0x81, 0xCA, 0, 0};
  put_u32(sdes, ssrc);
  put_u8(sdes, 1);
  put_u8(sdes, 9);
  put_bytes(sdes, text_bytes("corvalith"));
  put_u8(sdes, 0);
  while (sdes.size() % 4 != 0) put_u8(sdes, 0);
  // RTCP lengths count 32-bit words less one: the 20 bytes here give 4.
  const std::uint32_t words = static_cast<std::uint32_t>(sdes.size() / 4 - 1);
  sdes[2] = static_cast<std::uint8_t>(words >> 8);
  sdes[3] = static_cast<std::uint8_t>(words);
  put_bytes(out, sdes);
  return out;
}

Bytes rist_echo_request(std::uint32_t ssrc) {
  Bytes out{0x82, 0xCC, 0x00, 0x05};
  put_u32(out, ssrc);
  put_bytes(out, text_bytes("RIST"));
  put_u64(out, ntp_now());
  put_u32(out, 0);
  return out;
}

std::vector<std::uint16_t> rist_nack_seqs(ByteView d) {
  std::vector<std::uint16_t> out;
  for_each_rtcp_packet(d, [&out](unsigned count, std::uint8_t type, ByteView body) {
    if (type == kApp && count == 0 && body.size() >= 8 && std::equal(body.begin() + 4, body.begin() + 8, "RIST")) {
      for (std::size_t e = 8; e + 4 <= body.size(); e += 4) {
        const std::uint32_t first = be16(body, e);
        const std::uint32_t extra = std::min<std::uint32_t>(be16(body, e + 2), kMaxRangeExtra);
        // The cast wraps the sequence: first 65535 with extra 2 gives 65535, 0, 1.
        for (std::uint32_t i = 0; i <= extra; ++i) out.push_back(static_cast<std::uint16_t>(first + i));
      }
    } else if (type == kRtcpRtpFeedback && count == 1 && body.size() >= 8) {
      expand_generic_nack(body, out);
    }
  });
  return out;
}

}  // namespace corvalith::golive
