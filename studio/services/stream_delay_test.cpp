#include "studio/services/stream_delay.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "studio/services/sequence_header.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using Packet = ziroraraz::StreamTag;

Packet avc_header() { return {0, 0, {0x17, 0x00, 0, 0, 0}}; }
Packet keyframe(std::size_t bytes, std::uint32_t ts = 0) {
  Packet p{0, ts, std::vector<std::uint8_t>(bytes, 0)};
  p.data[0] = 0x17;
  p.data[1] = 1;
  return p;
}
Packet inter(std::size_t bytes, std::uint32_t ts = 0) {
  Packet p{0, ts, std::vector<std::uint8_t>(bytes, 0)};
  p.data[0] = 0x27;
  p.data[1] = 1;
  return p;
}
Packet aac(std::uint32_t ts = 0) { return {1, ts, {0xAF, 0x01, 0x21}}; }

struct Harness {
  DelayClock::time_point t{};
  std::vector<Packet> out;
  int keyframes = 0;
  std::uint64_t reported = 0;
  StreamDelay delay;
  explicit Harness(std::chrono::seconds d)
      : delay(d,
              DelayDelivery{[this](Packet p) { out.push_back(std::move(p)); }, [this] { ++keyframes; },
                            [this](std::uint64_t b) { reported = b; }},
              [this] { return t; }) {}
};

TEST(StreamDelay, PacketsLeaveWithTheFirstPushAfterTheirDelay) {
  Harness h(5s);
  for (std::uint32_t k = 0; k < 200; ++k) {
    h.delay.push(inter(10, k));
    // Packet k was pushed at k x 33 ms; it leaves at the first push at or after +5 s.
    for (const auto& p : h.out) EXPECT_GE(k * 33, p.timestamp_ms * 33 + 5000 - 0);
    h.t += 33ms;
  }
  ASSERT_FALSE(h.out.empty());
  EXPECT_EQ(h.out.back().timestamp_ms, (199 * 33 - 5000) / 33);
  h.t += 60s;  // nothing leaves without a push
  EXPECT_EQ(h.out.back().timestamp_ms, (199 * 33 - 5000) / 33);
  EXPECT_EQ(h.delay.take_held().size(), 200 - h.out.size());
  EXPECT_EQ(h.reported, 0U);

  Harness none(0s);
  none.delay.push(inter(10));
  EXPECT_EQ(none.out.size(), 1U);
}

// A 16 MiB cap and groups of 2 MiB: going past the cap drops whole groups from
// the front, keeps the sequence header first, and warns once.
TEST(StreamDelay, AFullDelayDropsTheOldestGroupsAtKeyframes) {
  constexpr std::size_t kMiB = 1'048'576;
  set_stream_delay_cap_mb(1);  // clamped to 16
  EXPECT_EQ(stream_delay_cap_mb(), 16U);
  Harness h(60s);
  h.delay.push(avc_header());
  for (std::uint32_t g = 0; g < 10; ++g) {
    h.delay.push(keyframe(kMiB, g * 100));
    h.delay.push(inter(kMiB, g * 100 + 1));
  }
  EXPECT_EQ(h.keyframes, 10);
  auto held = h.delay.take_held();
  ASSERT_FALSE(held.empty());
  EXPECT_TRUE(is_sequence_header(held.front().packet));
  // 20 MiB pushed, at most 16 held: groups 0 to 2 went, whole, from the front.
  EXPECT_EQ(held[1].packet.timestamp_ms, 300U);
  EXPECT_EQ(held.size(), 1U + 14U);
  EXPECT_TRUE(is_video_keyframe(held[1].packet));
  EXPECT_TRUE(h.out.empty());

  // A trim that leaves no keyframe waits for the next one; until then only the
  // codec configuration is taken.
  Harness w(60s);
  w.delay.push(avc_header());
  w.delay.push(keyframe(17 * kMiB));
  EXPECT_TRUE(w.delay.waiting_for_keyframe());
  w.delay.push(aac());
  w.delay.push(inter(10));
  EXPECT_EQ(w.delay.held_bytes(), 5U);
  w.delay.push(keyframe(10, 7));
  EXPECT_FALSE(w.delay.waiting_for_keyframe());
  EXPECT_EQ(w.keyframes, 2);
  EXPECT_EQ(w.delay.take_held().back().packet.timestamp_ms, 7U);
  set_stream_delay_cap_mb(256);
}

}  // namespace
}  // namespace corvalith::studio
