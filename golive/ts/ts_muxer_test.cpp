/*
 * Checks the muxer from both ends: a generated clip is muxed and read back by ffprobe, and
 * hand-made input is checked byte by byte for tables, adaptation fields, counters and clamped
 * times. Tests that mux tags send a sequence header before the frames they expect output from,
 * since the muxer drops frames of a stream it has no configuration for.
 */
#include "golive/ts/ts_muxer.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "golive/testing/flv_file.hpp"
#include "golive/testing/flv_samples.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::golive {
namespace {

using testing::aac_frame;
using testing::aac_sequence_header;
using testing::avc_frame;
using testing::avc_sequence_header;
using testing::sps_nal;

std::uint16_t pid_of(ByteView p) { return static_cast<std::uint16_t>((p[1] & 0x1F) << 8 | p[2]); }

TEST(TsMuxer, AFfmpegClipMuxedIsReadBackWhole) {
  const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 2}));
  ASSERT_FALSE(tags.empty());
  TsMuxer mux;
  Bytes stream, pending;
  long video = 0, audio = 0;
  for (const auto& t : tags) {
    Bytes out = t.type == 9 ? mux_video_tag(mux, t.timestamp, t.body) : t.type == 8 ? mux_audio_tag(mux, t.timestamp, t.body) : Bytes{};
    ASSERT_EQ(out.size() % kTsPacket, 0U);
    if (t.type == 9 && t.body[1] == 1) ++video;
    if (t.type == 8 && t.body[1] == 1 && mux.started) ++audio;  // sound before the first keyframe waits
    put_bytes(pending, out);
    // Cutting and rejoining brings take_ts_payloads into the read-back; the remainder has to
    // follow after the loop or the clip's end would be missing.
    for (auto& payload : take_ts_payloads(pending)) put_bytes(stream, payload);
  }
  put_bytes(stream, pending);
  const testing::TempFolder dir("ts");
  const auto file = dir / "out.ts";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // ffprobe reads it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  const auto probe = testing::ffprobe(file);
  EXPECT_EQ(probe.codec("video"), "h264");
  EXPECT_EQ(probe.codec("audio"), "aac");
  EXPECT_EQ(probe.frames("video"), video);
  EXPECT_EQ(probe.frames("audio"), audio);
  EXPECT_NEAR(probe.duration(), 2.0, 0.15);
  for (std::size_t at = 0; at < stream.size(); at += kTsPacket) ASSERT_EQ(stream[at], 0x47) << at;
}

TEST(TsMuxer, TablesKeyframesAndTheFirstPacketsAdaptationField) {
  TsMuxer mux;
  EXPECT_TRUE(mux_video_tag(mux, 0, avc_sequence_header({sps_nal({})})).empty());
  EXPECT_TRUE(mux_audio_tag(mux, 0, aac_sequence_header()).empty());
  EXPECT_TRUE(mux_video_tag(mux, 0, avc_frame(false, 0, {{0x41, 1}})).empty()) << "nothing before the first keyframe";
  EXPECT_TRUE(mux_audio_tag(mux, 0, aac_frame({1, 2, 3})).empty()) << "sound waits for it too";
  const Bytes key = mux_video_tag(mux, 1000, avc_frame(true, 0, {Bytes(1000, 0x65)}));
  ASSERT_GE(key.size(), 3 * kTsPacket);
  const ByteView pat(key.data(), kTsPacket), pmt(key.data() + kTsPacket, kTsPacket), first(key.data() + 2 * kTsPacket, kTsPacket);
  EXPECT_EQ(pid_of(pat), 0);
  EXPECT_EQ(pid_of(pmt), kPmtPid);
  // The section starts at byte 5, after the 4-byte header and the pointer field. Its byte 9 is the
  // low half of the PCR PID; the 5-byte stream entries start at 12 and 17.
  EXPECT_EQ(pmt[5 + 9], 0x00) << "PCR on the video PID";
  EXPECT_EQ(pmt[5 + 12], 0x1B);
  EXPECT_EQ(pmt[5 + 17], 0x0F);
  EXPECT_EQ(pid_of(first), kVideoPid);
  EXPECT_EQ(first[3] & 0x30, 0x30);
  EXPECT_EQ(first[4], 7) << "the PCR's adaptation body";
  EXPECT_EQ(first[5], 0x50) << "random access and PCR";
  // The CRC covers the section's first 12 bytes, so the stored value sits at 5 + 12 = 17.
  const Bytes crc_part(pat.begin() + 5, pat.begin() + 5 + 12);
  EXPECT_EQ(mpeg_crc32(crc_part), be32(pat, 17));
  EXPECT_FALSE(mux_audio_tag(mux, 1010, aac_frame({1, 2, 3})).empty());
  const Bytes delta = mux_video_tag(mux, 1033, avc_frame(false, 0, {{0x41, 1}}));
  EXPECT_EQ(pid_of(delta), kVideoPid) << "no tables before a delta frame";
}

TEST(TsMuxer, StuffingFillsShortPayloads) {
  struct Case {
    std::size_t pes;
    int adaptation_length;  // -1: no adaptation field
  };
  // A packet has 184 bytes after its header. A PES of 183 leaves one, taken by a length byte of 0;
  // 100 leaves 84, a length byte and a body of 83.
  const Case cases[] = {{184, -1}, {183, 0}, {182, 1}, {100, 83}};
  for (const auto& c : cases) {
    TsMuxer mux;
    const Bytes out = packetize_pes(mux, kAudioPid, 3, Bytes(c.pes, 0xAB), false, 0, false);
    ASSERT_EQ(out.size(), kTsPacket) << c.pes;
    if (c.adaptation_length < 0) {
      EXPECT_EQ(out[3] & 0x30, 0x10) << c.pes;
    } else {
      EXPECT_EQ(out[4], c.adaptation_length) << c.pes;
      // With length 0 there is no flags byte, and byte 5 is already payload.
      if (c.adaptation_length > 0) {
        EXPECT_EQ(out[5], 0x00) << c.pes;
      }
    }
  }
  TsMuxer mux;
  // Each call makes one packet, so 17 calls end on 17 mod 16 = 1.
  for (int i = 0; i < 17; ++i) (void)packetize_pes(mux, kAudioPid, 3, Bytes(10, 0), false, 0, false);
  EXPECT_EQ(mux.cc[3], 1) << "counters wrap from 15 to 0";
}

TEST(TsMuxer, AudioAloneCarriesThePcrAndBadHeadersClearIt) {
  TsMuxer mux;
  EXPECT_TRUE(mux_audio_tag(mux, 0, aac_sequence_header(3, 2)).empty());
  const Bytes first = mux_audio_tag(mux, 0, aac_frame({1, 2, 3}));
  // PAT, PMT and one audio packet: without a video configuration the first sound frame doesn't
  // wait for a keyframe.
  ASSERT_EQ(first.size(), 3 * kTsPacket);
  EXPECT_EQ(first[kTsPacket + 5 + 9], 0x01) << "PCR on the audio PID";
  EXPECT_EQ(first[2 * kTsPacket + 5] & 0x10, 0x10) << "the audio PES carries the PCR";
  EXPECT_EQ(mux_audio_tag(mux, 20, aac_frame({1})).size(), kTsPacket) << "tables once";
  // The muxer takes sampling indexes up to 12, so these are the first one past the limit and the
  // rest of the 4-bit range.
  for (const unsigned bad_index : {13U, 14U, 15U}) {
    TsMuxer m;
    (void)mux_audio_tag(m, 0, aac_sequence_header(bad_index, 2));
    EXPECT_FALSE(m.audio) << bad_index;
  }
  TsMuxer m;
  (void)mux_audio_tag(m, 0, aac_sequence_header(3, 2, 0));
  EXPECT_FALSE(m.audio) << "object type 0";
  (void)mux_video_tag(m, 0, avc_sequence_header({sps_nal({})}));
  (void)mux_video_tag(m, 0, Bytes{0x90, 'v', 'p', '0', '9', 1, 2});
  EXPECT_FALSE(m.video->hevc) << "an unknown FourCC leaves the configuration";
}

TEST(TsMuxer, EarlyTimesAndNegativeOffsetsClampAtZero) {
  TsMuxer mux;
  (void)mux_video_tag(mux, 0, avc_sequence_header({sps_nal({})}));
  (void)mux_video_tag(mux, 5000, avc_frame(true, 0, {{0x65}}));
  // This is 1000 ms before the base, so the DTS stays at 90000. The offset adds -2000 * 90 =
  // -180000, and the resulting -90000 becomes 0.
  const Bytes early = mux_video_tag(mux, 4000, avc_frame(false, -2000, {{0x41}}));
  ASSERT_EQ(early.size(), kTsPacket);
  // The PES after the 4-byte header and the adaptation field (its length byte, then its body).
  const std::size_t start = 5 + early[4];
  const ByteView pes(early.data() + start, early.size() - start);
  ASSERT_EQ(pes[3], 0xE0);
  const auto read_ts = [](ByteView b) {
    return (std::uint64_t(b[0] >> 1) & 7) << 30 | std::uint64_t(b[1]) << 22 | std::uint64_t(b[2] >> 1) << 15 |
           std::uint64_t(b[3]) << 7 | b[4] >> 1;
  };
  // The PES header's fixed part is 9 bytes and the PTS takes the next 5, which puts the DTS at 14.
  EXPECT_EQ(read_ts(pes.subspan(14)), 90000U) << "DTS floored at the base";
  EXPECT_EQ(read_ts(pes.subspan(9)), 0U) << "PTS floored at 0";
}

}  // namespace
}  // namespace corvalith::golive
