/*
 * Runs the hand-over against a real hub in its two forms, with a start action and without one. A
 * reader subscribed early collects what the hub sends, so the tests can check the order and number
 * of messages, while fresh subscriptions show the header record as it stands at that moment.
 */
#include "studio/bridge/packet_bridge.hpp"

#include <gtest/gtest.h>

#include <string>

#include "golive/testing/hub_waiting.hpp"

namespace corvalith::studio {
namespace {

// Kind 1 sends this one down the audio path; the keyframe below has kind 0 and goes down the video
// path.
ziroraraz::StreamTag aac_header() { return {1, 0, {0xAF, 0x00, 0x12, 0x10}}; }
ziroraraz::StreamTag avc_keyframe(std::uint32_t ts) { return {0, ts, {0x17, 0x01, 0, 0, 0, 0xAA}}; }

TEST(PacketBridge, ADelayedStreamBeginsWithItsHeaderAndTheChangesQueuedBeforeIt) {
  auto hub = golive::new_media_hub();
  auto reader = golive::subscribe_hub(*hub);
  OutputStats stats;
  auto handover = delayed_handover({.width = 1280, .height = 720, .frame_rate = 60.0, .video_data_rate = 6000});
  // The action is still waiting, so this edit is queued and must later win over the 60 given
  // above.
  change_stream_header(*handover, *hub, [](golive::StreamMetadata& m) { m.frame_rate = 30.0; });
  EXPECT_FALSE(golive::subscribe_hub(*hub).metadata) << "the hub has no header before the first packet";
  EXPECT_FALSE(hub->stream_state().get().active);

  deliver_to_hub(*hub, stats, *handover, aac_header());
  deliver_to_hub(*hub, stats, *handover, avc_keyframe(40));
  // M is the header message, A the audio tag and V the video tag.
  EXPECT_EQ(golive::testing::waiting_messages(reader), "MAV") << "the header before any tag, and only one";
  EXPECT_TRUE(handover->started);
  EXPECT_TRUE(hub->stream_state().get().active);
  const auto header = golive::subscribe_hub(*hub).metadata;
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame_rate, 30.0) << "the queued change is in the header";
  EXPECT_EQ(header->video_data_rate, 6000.0);
  EXPECT_EQ(golive::hub_stream_stats(*hub).fps, 30.0);
  // The audio packet has 4 bytes and the keyframe 6.
  EXPECT_EQ(stats.bytes.load(), 10U);

  // Once the stream runs a change goes straight into the header, still silently.
  change_stream_header(*handover, *hub, [](golive::StreamMetadata& m) { m.video_data_rate = 4500.0; });
  EXPECT_EQ(golive::subscribe_hub(*hub).metadata->video_data_rate, 4500.0);
  EXPECT_EQ(golive::subscribe_hub(*hub).metadata->frame_rate, 30.0);
  // Still a single M, so the edit made while the stream runs sent no message.
  EXPECT_EQ(golive::testing::waiting_messages(reader), "MAV");
}

TEST(PacketBridge, WithoutADelayChangesGoToTheHubsHeaderAndOneWithoutAHeaderIsDropped) {
  auto hub = golive::new_media_hub();
  // A plain hand-over has no start action, so its changes are never queued, even before the first
  // packet.
  HeaderHandover handover;
  OutputStats stats;
  golive::hub_begin_stream(*hub);
  change_stream_header(handover, *hub, [](golive::StreamMetadata& m) { m.width = 1.0; });
  EXPECT_FALSE(golive::subscribe_hub(*hub).metadata) << "no header record: the change is dropped";
  EXPECT_TRUE(handover.queued_changes.empty());

  golive::hub_set_metadata(*hub, {.width = 640, .height = 360});
  // This reader joins after the header was set, so an M in its queue could come only from the
  // width change.
  auto reader = golive::subscribe_hub(*hub);
  change_stream_header(handover, *hub, [](golive::StreamMetadata& m) { m.width = 854.0; });
  deliver_to_hub(*hub, stats, handover, avc_keyframe(0));
  EXPECT_EQ(golive::subscribe_hub(*hub).metadata->width, 854.0);
  EXPECT_EQ(golive::testing::waiting_messages(reader), "V");
}

}  // namespace
}  // namespace corvalith::studio
