/*
 * Checks the packetizer by building Annex-B frames from filler NAL units, then reading header
 * fields at fixed offsets in the packets. The H.264 case joins the fragments back into the
 * original unit, and the H.265 case asks for a sent packet again as RTX.
 */
#include "golive/webrtc/rtp_packetizer.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// Four-byte start codes make the splitter trim the extra zero that lands at the end of the
// preceding unit.
Bytes annexb(std::initializer_list<Bytes> nals) {
  Bytes out;
  for (const auto& n : nals) {
    put_bytes(out, Bytes{0, 0, 0, 1});
    put_bytes(out, n);
  }
  return out;
}

// The filler is nonzero, so it can't form a start code or be trimmed as trailing zeros. `size`
// must be at least 1.
Bytes nal(std::uint8_t header, std::size_t size) {
  Bytes n(size, 0xAB);
  n[0] = header;
  return n;
}

TEST(RtpPacketizer, SmallUnitsGoWholeAndALargeOneInFragmentsThatJoinBack) {
  // Starting at 65534, the four packets are numbered 65534, 65535, 0 and 1.
  RtpStream s(0x11223344, 127, 65534);
  const Bytes sps = nal(0x67, 20);
  const Bytes idr = nal(0x65, 3000);
  const auto packets = s.packetize(RtpCodec::H264, annexb({sps, idr}), 9000);
  ASSERT_EQ(packets.size(), 4U);  // the SPS, then 3000 − 1 bytes in fragments of at most 1,186
  EXPECT_EQ(be16(packets[0], 2), 65534U);
  EXPECT_EQ(be16(packets[2], 2), 0U) << "the sequence wraps";
  EXPECT_EQ(Bytes(packets[0].begin() + 12, packets[0].end()), sps);
  // The NAL header is rebuilt from two places: the top three bits of the FU indicator and the type
  // in the FU header.
  Bytes joined{static_cast<std::uint8_t>((packets[1][12] & 0xE0) | (packets[1][13] & 0x1F))};
  for (std::size_t i = 1; i < packets.size(); ++i) {
    const auto& p = packets[i];
    EXPECT_LE(p.size(), 12 + kRtpMaxPayload);
    EXPECT_EQ(p[12] & 0x1F, 28) << "FU-A";
    EXPECT_EQ((p[13] & 0x80) != 0, i == 1) << "start bit";
    EXPECT_EQ((p[13] & 0x40) != 0, i == 3) << "end bit";
    EXPECT_EQ((p[1] & 0x80) != 0, i == 3) << "marker on the picture's last packet";
    EXPECT_EQ(be32(p, 4), 9000U);
    joined.insert(joined.end(), p.begin() + 14, p.end());
  }
  EXPECT_EQ(joined, idr);
  EXPECT_EQ(s.packets(), 4U);
}

TEST(RtpPacketizer, HevcFragmentsKeepTheirTypeAndLostPacketsComeBackAsRtx) {
  RtpStream s(1, 102, 10);
  const Bytes idr = nal(19 << 1, 2000);  // IDR_W_RADL
  const auto packets = s.packetize(RtpCodec::H265, annexb({idr}), 0);
  // The 1,998 bytes after the two-byte header split into 1,185 and 813.
  ASSERT_EQ(packets.size(), 2U);
  EXPECT_EQ((packets[0][12] >> 1) & 0x3F, 49) << "FU";
  EXPECT_EQ(packets[0][14] & 0x3F, 19);
  EXPECT_EQ(packets[0][14] & 0x80, 0x80);
  EXPECT_EQ(packets[1][14] & 0x40, 0x40);

  std::uint16_t rtx_seq = 500;
  const auto again = s.retransmit(11, 2, 103, rtx_seq);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[1] & 0x7F, 103);
  EXPECT_EQ(be16(*again, 2), 500U);
  EXPECT_EQ(be32(*again, 8), 2U);
  EXPECT_EQ(be16(*again, 12), 11U) << "the original sequence number";
  EXPECT_EQ(Bytes(again->begin() + 14, again->end()), Bytes(packets[1].begin() + 12, packets[1].end()));
  EXPECT_EQ(rtx_seq, 501U);
  EXPECT_FALSE(s.retransmit(9, 2, 103, rtx_seq)) << "never sent";
}

}  // namespace
}  // namespace corvalith::golive
