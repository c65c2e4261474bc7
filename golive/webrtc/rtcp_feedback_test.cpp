#include "golive/webrtc/rtcp_feedback.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvalith::golive {
namespace {

// An RTCP header: version 2, the count, the type and the length in words less one.
void header(Bytes& b, unsigned count, std::uint8_t type, std::size_t body_bytes) {
  put_u8(b, 0x80 | count);
  put_u8(b, type);
  put_u16(b, static_cast<std::uint32_t>(body_bytes / 4));
}

void block(Bytes& b, std::uint32_t ssrc, std::uint8_t lost, std::uint32_t lsr, std::uint32_t dlsr) {
  put_u32(b, ssrc);
  put_u8(b, lost);
  put_u8(b, 0), put_u16(b, 0);  // cumulative loss
  put_u32(b, 0), put_u32(b, 0);  // highest sequence, jitter
  put_u32(b, lsr);
  put_u32(b, dlsr);
}

TEST(RtcpFeedback, ReportsAndNacksOfACompound) {
  Bytes in;
  // A sender report: its own 24 bytes of figures, then one block.
  header(in, 1, 200, 24 + 24);
  put_u32(in, 0xAAAA), put_u32(in, 0), put_u32(in, 0), put_u32(in, 0), put_u32(in, 0), put_u32(in, 0);
  block(in, 0x1111, 64, 0x12345678, 0x10000);
  // A receiver report that says two blocks and holds one.
  header(in, 2, 201, 4 + 24);
  put_u32(in, 0xBBBB);
  block(in, 0x2222, 0, 0, 0);
  // A generic NACK for 10, then 11 and 13 by its bitmask.
  header(in, 1, 205, 12);
  put_u32(in, 0xBBBB), put_u32(in, 0x3333), put_u16(in, 10), put_u16(in, 0b101);
  // Another feedback kind is passed over.
  header(in, 15, 205, 12);
  put_u32(in, 0xBBBB), put_u32(in, 0x4444), put_u32(in, 0);

  const auto got = read_rtcp_feedback(in);
  EXPECT_EQ(got.reports, (std::vector<RtcpReportBlock>{{0x1111, 64, 0x12345678, 0x10000}, {0x2222, 0, 0, 0}}));
  EXPECT_EQ(got.nacks, (std::vector<RtcpNack>{{0x3333, {10, 11, 13}}}));

  // Cut anywhere, a compound gives what it holds whole.
  for (std::size_t n = 0; n < in.size(); ++n) {
    const auto part = read_rtcp_feedback(ByteView(in).first(n));
    EXPECT_LE(part.reports.size(), 2U) << n;
    EXPECT_LE(part.nacks.size(), 1U) << n;
  }
  EXPECT_TRUE(read_rtcp_feedback(ByteView(in).first(40)).reports.empty());
}

}  // namespace
}  // namespace corvalith::golive
