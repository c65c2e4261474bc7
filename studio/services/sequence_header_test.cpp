/*
 * Runs one table of short packets through both classifiers, so that each row pins down the two
 * answers together. The rows sit close to the borders between classes: the same first byte with
 * another second byte, a packet one byte too short, or track 0 in place of track 1.
 */
#include "studio/services/sequence_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvalith::studio {
namespace {

constexpr std::uint32_t kVideo = 0;
// The code under test compares the kind with this value and reads other kinds as video.
constexpr std::uint32_t kAudio = 1;

TEST(SequenceHeader, PacketClasses) {
  struct Case {
    const char* what;
    std::uint32_t kind;
    std::vector<std::uint8_t> data;
    // At most one of the two is true in a row, since is_video_keyframe refuses whatever
    // is_sequence_header accepts.
    bool header;
    bool keyframe;
  };
  // A lone 0x17 counts as a keyframe because there is no second byte to mark it as set-up data.
  // The short multitrack row has 6 bytes, so the track id at index 6 is absent.
  const Case cases[] = {
      {"nothing", kVideo, {}, false, false},
      {"AVC keyframe, sequence header", kVideo, {0x17, 0x00, 0, 0, 0}, true, false},
      {"AVC inter frame, sequence header", kVideo, {0x27, 0x00, 0, 0, 0}, true, false},
      {"AVC keyframe", kVideo, {0x17, 0x01, 0, 0, 0}, false, true},
      {"AVC inter frame", kVideo, {0x27, 0x01, 0, 0, 0}, false, false},
      {"one byte of AVC", kVideo, {0x17}, false, true},
      {"HEVC in the legacy form, header", kVideo, {0x1C, 0x00}, true, false},
      {"enhanced keyframe, sequence start", kVideo, {0x90, 'h', 'v', 'c', '1'}, true, false},
      {"enhanced keyframe, coded frames", kVideo, {0x91, 'h', 'v', 'c', '1'}, false, true},
      {"enhanced inter frame", kVideo, {0xA1, 'h', 'v', 'c', '1'}, false, false},
      {"multitrack sequence start of track 1", kVideo, {0x96, 0x00, 'h', 'v', 'c', '1', 1}, true, false},
      {"multitrack sequence start of track 0", kVideo, {0x96, 0x00, 'h', 'v', 'c', '1', 0}, false, false},
      {"multitrack, short", kVideo, {0x96, 0x00, 'h', 'v', 'c', '1'}, false, false},
      {"multitrack, coded frames", kVideo, {0x96, 0x01, 'h', 'v', 'c', '1', 1}, false, false},
      {"AAC sequence header", kAudio, {0xAF, 0x00, 0x12, 0x10}, true, false},
      {"one byte of AAC", kAudio, {0xAF}, false, false},
      {"AAC frame", kAudio, {0xAF, 0x01, 0x21}, false, false},
      {"enhanced audio, sequence start", kAudio, {0x90, 'O', 'p', 'u', 's'}, true, false},
      {"enhanced audio, coded frames", kAudio, {0x91, 'O', 'p', 'u', 's'}, false, false},
      {"multitrack audio start of track 2", kAudio, {0x95, 0x00, 'm', 'p', '4', 'a', 2}, true, false},
      {"multitrack audio start of track 0", kAudio, {0x95, 0x00, 'm', 'p', '4', 'a', 0}, false, false},
      {"an audio byte that reads as AVC", kAudio, {0x17, 0x00}, false, false},
  };
  for (const auto& c : cases) {
    // The timestamp stays 0 because neither classifier reads it.
    const ziroraraz::StreamTag packet{c.kind, 0, c.data};
    // EXPECT lets the remaining rows run after a mismatch, and the text names the row that failed.
    EXPECT_EQ(is_sequence_header(packet), c.header) << c.what;
    EXPECT_EQ(is_video_keyframe(packet), c.keyframe) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::studio
