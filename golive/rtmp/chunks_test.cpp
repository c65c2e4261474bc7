/*
 * Tests the chunk reader against the writer's output and against hand-made bytes. The cases cover
 * reassembly under different read sizes, timestamps from shortened headers, and a refusal for each
 * limit on what a peer may send.
 */
#include "golive/rtmp/chunks.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive::rtmp {
namespace {

Bytes payload_of(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i);
  return b;
}

TEST(ChunkReader, JoinsWhatTheWriterCutWhateverTheReadSizes) {
  const std::vector<Message> sent{
      {4, kAudio, 1, 1000, payload_of(300, 1)},
      {6, kVideo, 1, 0x1000000, payload_of(5000, 2)},  // an extended time stamp
      {300, kAmf0Command, 0, 7, payload_of(1, 3)},     // a two-byte chunk stream id
      {60000, kAmf0Data, 1, 9, payload_of(0, 4)},      // three bytes, and empty
  };
  Bytes wire;
  for (const auto& m : sent) write_chunks(wire, m, m.payload, 128);
  // One-byte steps stop inside every header and payload, so they exercise the path where a chunk
  // is incomplete and must leave the state untouched. The largest step brings many chunks in one
  // call.
  for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    ChunkReader reader;
    std::vector<Message> got;
    for (std::size_t at = 0; at < wire.size(); at += step) {
      auto more = reader.feed(ByteView(wire).subspan(at, std::min(step, wire.size() - at)));
      ASSERT_TRUE(more) << more.error().what;
      for (auto& m : *more) got.push_back(std::move(m));
    }
    ASSERT_EQ(got.size(), sent.size()) << step;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(got[i].chunk_stream, sent[i].chunk_stream);
      EXPECT_EQ(got[i].type, sent[i].type);
      EXPECT_EQ(got[i].timestamp, sent[i].timestamp);
      EXPECT_EQ(got[i].stream_id, sent[i].stream_id);
      EXPECT_EQ(got[i].payload, sent[i].payload);
    }
  }
}

// The type-2 header (0x84) and the type-3 header (0xC4) both name chunk stream 4 and inherit its
// length of 1 and audio type.
TEST(ChunkReader, CompressedHeadersCarryTheirDeltas) {
  // Type 0 at 100, then type 2 (+40), then type 3 for a new message (+40 again).
  Bytes wire{0x04, 0x00, 0x00, 100, 0x00, 0x00, 0x01, kAudio, 1, 0, 0, 0, 0xAA,
             0x84, 0x00, 0x00, 40, 0xBB,
             0xC4, 0xCC};
  ChunkReader reader;
  auto got = reader.feed(wire);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 3U);
  EXPECT_EQ((*got)[0].timestamp, 100U);
  EXPECT_EQ((*got)[1].timestamp, 140U);
  EXPECT_EQ((*got)[2].timestamp, 180U);
  EXPECT_EQ((*got)[2].payload, Bytes{0xCC});
}

TEST(ChunkReader, WhatThePeerControlsIsBounded) {
  const ChunkLimits limits{.max_message = 1000, .max_chunk_size = 4096, .max_chunk_streams = 3, .max_pending = 1500};
  {
    ChunkReader r(limits);
    Bytes big;
    write_chunks(big, {4, kVideo, 1, 0, {}}, payload_of(1001, 0), 128);
    // The 12 bytes are the basic header and the 11-byte type-0 header, with no payload. The length
    // 1001 alone must trigger the refusal.
    EXPECT_FALSE(r.feed(ByteView(big).first(12))) << "a message above the limit fails at its header";
  }
  {
    ChunkReader r(limits);
    Bytes many;
    // Streams 3 to 6 are four, one more than allowed. Each message is complete, so finished
    // streams still count.
    for (std::uint32_t cs = 3; cs < 7; ++cs) write_chunks(many, {cs, kAudio, 1, 0, {}}, payload_of(10, 0), 128);
    EXPECT_FALSE(r.feed(many));
  }
  {
    ChunkReader r(limits);
    EXPECT_FALSE(r.set_chunk_size(4097));
    EXPECT_FALSE(r.set_chunk_size(0));
    EXPECT_TRUE(r.set_chunk_size(4096));
  }
  {
    ChunkReader r(limits);
    Bytes unfinished;
    for (std::uint32_t cs = 3; cs < 5; ++cs) {
      Bytes one;
      write_chunks(one, {cs, kVideo, 1, 0, {}}, payload_of(900, 0), 128);
      // Six chunks hold 768 of the 900 bytes. The second stream reaches 768 + 640 = 1408 after
      // five, and its sixth would make 1536, above 1500.
      unfinished.insert(unfinished.end(), one.begin(), one.begin() + 12 + 128 + 5 * 129);  // six chunks
    }
    EXPECT_FALSE(r.feed(unfinished)) << "two half-sent messages hold more than the pending limit";
  }
  {
    ChunkReader r(limits);
    // 0x44 is type 1 on chunk stream 4, followed by its full seven header bytes, so the reader has
    // enough to decide.
    EXPECT_FALSE(r.feed(Bytes{0x44, 0, 0, 0, 0, 0, 1, kAudio})) << "a stream can't start with a short header";
  }
}

}  // namespace
}  // namespace corvalith::golive::rtmp
