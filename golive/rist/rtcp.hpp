// The RTCP packets a RIST sender builds (a sender report with its source
// description, the RIST echo request), the NTP time they carry, and the
// retransmission requests it reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

// Seconds since 1900 in the high half, the fraction in the low; 1970 at the earliest.
[[nodiscard]] std::uint64_t ntp_now();

// A sender report (90 kHz media time since `start`, no packets counted) and an
// SDES CNAME "corvalith".
[[nodiscard]] Bytes rtcp_sender_report(std::uint32_t ssrc, std::chrono::steady_clock::time_point start);

// RTCP APP, subtype 2, name "RIST", the NTP time and a zero delay.
[[nodiscard]] Bytes rist_echo_request(std::uint32_t ssrc);

// The RTP sequence numbers a receiver asks for again, from RIST range NACKs and
// generic NACKs (RFC 4585), in the order found, duplicates kept.
[[nodiscard]] std::vector<std::uint16_t> rist_nack_seqs(ByteView compound);

}  // namespace corvalith::golive
