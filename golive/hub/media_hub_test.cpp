/*
 * Exercises the media hub through its public functions with hand-made FLV tags, checking what a
 * subscriber, the stats and the watches show after each push. A test makes its own hub, so
 * generations start at 1 and nothing carries over between tests. Pushes run synchronously and
 * readers are mostly judged by how many messages wait on their ring; just the lag test runs a
 * receive, on a manual context. Tag times are plain arguments, so intervals and bitrates come out
 * exact without a clock.
 */
#include "golive/hub/media_hub.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/async/testing.hpp"
#include "golive/testing/flv_samples.hpp"

namespace corvalith::golive {
namespace {

using testing::aac_sequence_header;
using testing::avc_frame;
using testing::avc_sequence_header;
using testing::sps_nal;

SharedBytes tag(Bytes b) { return share_bytes(std::move(b)); }
// The first payload byte is the NAL header: its low five bits give 1 here, a non-IDR slice, and 5
// for the 0x65 of the keyframe below.
SharedBytes delta_frame() { return tag(avc_frame(false, 0, {{0x41, 0x9A}})); }
SharedBytes keyframe() { return tag(avc_frame(true, 0, {{0x65, 0x88}})); }

TEST(MediaHub, AReaderJoiningLateGetsTheHeaderAndOnlyLaterMessages) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  hub_push_video_tag(*hub, 0, tag(avc_sequence_header({sps_nal({})})));
  hub_push_audio_tag(*hub, 0, tag(aac_sequence_header()));
  hub_push_video_tag(*hub, 0, keyframe());  // nobody listens: dropped from the ring, header kept

  // Subscribing after three pushes tells the two ways of delivery apart: the headers come as
  // copies in the subscription, while the ring counts from this moment, so the earlier keyframe is
  // not pending.
  auto sub = subscribe_hub(*hub);
  ASSERT_TRUE(sub.video_header);
  EXPECT_EQ(*sub.video_header, avc_sequence_header({sps_nal({})}));
  EXPECT_EQ(*sub.audio_header, aac_sequence_header());
  EXPECT_EQ(sub.generation, 1U);
  EXPECT_TRUE(sub.active);
  EXPECT_EQ(sub.ring.pending(), 0U);
  hub_push_video_tag(*hub, 33, delta_frame());
  EXPECT_EQ(sub.ring.pending(), 1U);
  const auto s = hub_stream_stats(*hub);
  EXPECT_EQ(s.width, 1920U);
  EXPECT_EQ(s.height, 1080U);
  EXPECT_EQ(s.video_codec, VideoCodec::H264);
}

TEST(MediaHub, SequenceHeadersSetTheCodecAndMultitrackHeadersAreKeptPerTrack) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  struct Case {
    Bytes tag;
    std::optional<VideoCodec> want;
  };
  // The order matters: the unknown FourCC follows AV1, so an empty result shows that it clears the
  // codec instead of leaving the last one. 0x1C is the older one-byte form, frame type 1 with
  // codec id 12; 0x90 sets the extended-header bit with packet type 0, a sequence start, and the
  // FourCC follows.
  const Case cases[] = {
      {Bytes{0x1C, 0x00, 0, 0, 0}, VideoCodec::Hevc},
      {Bytes{0x90, 'a', 'v', '0', '1'}, VideoCodec::Av1},
      {Bytes{0x90, 'x', 'x', 'x', 'x'}, std::nullopt},
      {Bytes{0x90, 'v', 'p', '0', '9'}, VideoCodec::Vp9},
  };
  for (const auto& c : cases) {
    hub_push_video_tag(*hub, 0, tag(c.tag));
    EXPECT_EQ(hub_stream_stats(*hub).video_codec, c.want);
  }
  EXPECT_FALSE(hub_stream_stats(*hub).width) << "only AVC headers give a size";
  // One-track multitrack sequence starts: track 3 twice, then track 0 (an ordinary frame).
  hub_push_video_tag(*hub, 0, tag(Bytes{0x96, 0x00, 'a', 'v', 'c', '1', 3, 1}));
  // The last two bytes are the track id and a one-byte body. The second header for track 3 must
  // replace the first, so one entry is left and its body ends in 2.
  hub_push_video_tag(*hub, 0, tag(Bytes{0x96, 0x00, 'a', 'v', 'c', '1', 3, 2}));
  // Track 0 must not appear among the per-track headers, which is why the size expected below is 1
  // and not 2.
  hub_push_video_tag(*hub, 0, tag(Bytes{0x96, 0x00, 'a', 'v', 'c', '1', 0, 9}));
  hub_push_audio_tag(*hub, 0, tag(Bytes{0x95, 0x00, 'm', 'p', '4', 'a', 2, 7}));
  const auto sub = subscribe_hub(*hub);
  ASSERT_EQ(sub.video_track_headers.size(), 1U);
  EXPECT_EQ(sub.video_track_headers[0].first, 3);
  EXPECT_EQ(sub.video_track_headers[0].second->back(), 2);
  ASSERT_EQ(sub.audio_track_headers.size(), 1U);
  EXPECT_EQ(sub.audio_track_headers[0].first, 2);
}

TEST(MediaHub, AacHeadersReplaceEachOtherAndOneByteTagsChangeNothing) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  hub_push_audio_tag(*hub, 0, tag(aac_sequence_header(3)));
  hub_push_audio_tag(*hub, 0, tag(aac_sequence_header(4)));
  auto sub = subscribe_hub(*hub);
  // 0xAF announces AAC, but the byte that would tell a sequence header from a frame is absent, so
  // the stored header has to stay.
  hub_push_audio_tag(*hub, 5, tag(Bytes{0xAF}));
  // Takes a new subscription because the header in `sub` was copied before this push and could not
  // show a change.
  EXPECT_EQ(*subscribe_hub(*hub).audio_header, aac_sequence_header(4));
  EXPECT_EQ(sub.ring.pending(), 1U) << "the one-byte tag is still broadcast";
}

TEST(MediaHub, KeyframesMeasureTheirIntervalAndPublishTheirTimes) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  auto keys = hub->keyframes();
  hub_push_video_tag(*hub, 1000, keyframe());
  EXPECT_FALSE(hub_stream_stats(*hub).keyframe_interval_ms) << "the first keyframe measures nothing";
  // A delta frame between the keyframes must not disturb the measurement: 3000 - 1000 gives 2000
  // ms, not 1500.
  hub_push_video_tag(*hub, 1500, delta_frame());
  hub_push_video_tag(*hub, 3000, keyframe());
  const auto report = hub_stream_report(*hub);
  EXPECT_EQ(report.stats.keyframe_interval_ms, 2000U);
  EXPECT_EQ(report.keyframe_intervals, 1U);
  EXPECT_TRUE(report.interval_known);
  const auto times = hub->published_times();
  EXPECT_EQ(times.last_video_ts, 3000U);
  EXPECT_EQ(times.last_keyframe_ts, 3000U);
  EXPECT_EQ(times.prev_keyframe_ts, 1000U);
  // The watch holds a running count, not a time: two keyframes were pushed, and the delta frame
  // did not move it.
  EXPECT_EQ(keys.get(), 2U);

  hub_push_video_tag(*hub, 3100, tag(avc_sequence_header({sps_nal({})})));
  EXPECT_EQ(hub->published_times().last_video_ts, 3000U) << "a sequence header is no frame";
  // A new stream forgets the published times, so its first keyframe is not measured against the
  // old stream's last one.
  hub_begin_stream(*hub);
  EXPECT_FALSE(hub->published_times().last_video_ts);
  EXPECT_EQ(hub_stream_report(*hub).keyframe_intervals, 1U) << "counted over the hub's life";
}

TEST(MediaHub, BitrateIsMeasuredOverWindowsOfTwoSeconds) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  // Twenty chunks make 250,000 bytes, or 2,000,000 bits; over 2,000 ms that is 1,000 kbps. The
  // leading 0x27 marks an AVC inter frame, so no keyframe is involved.
  const Bytes chunk(12500, 0x27);
  for (int i = 0; i < 20; ++i) hub_push_video_tag(*hub, static_cast<std::uint32_t>(i * 100), tag(chunk));
  EXPECT_EQ(hub_stream_stats(*hub).kbps, 0U) << "the window is still open at 1,900 ms";
  // An empty tag closes the window by its time alone and adds no bytes to the sum.
  hub_push_video_tag(*hub, 2000, tag(Bytes{}));
  EXPECT_EQ(hub_stream_stats(*hub).kbps, 1000U) << "250,000 bytes over 2,000 ms";
  hub_push_video_tag(*hub, 1000, tag(chunk));  // the time went back: the window restarts there
  EXPECT_EQ(hub_stream_stats(*hub).kbps, 1000U) << "a restart keeps the last figure";
  // The window now runs from 1000 to 3000, and the closing tag counts in it: 25,000 * 8 / 2,000 =
  // 100. The 12,500 bytes of the tag that caused the restart are left out too; with them the
  // figure would be 150.
  hub_push_video_tag(*hub, 3000, tag(Bytes(25000, 0x27)));
  EXPECT_EQ(hub_stream_stats(*hub).kbps, 100U) << "the bytes before the restart are not counted";
}

TEST(MediaHub, StatsAfterTheEndAreEmptyWhileTheHeaderStays) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  hub_push_video_tag(*hub, 0, tag(avc_sequence_header({sps_nal({})})));
  hub_end_stream(*hub);
  const auto s = hub_stream_stats(*hub);
  EXPECT_EQ(s, StreamStats{});
  // The header outlives the stream, so a reader must look at `active` and not take a present
  // header as the sign of a running stream.
  EXPECT_TRUE(subscribe_hub(*hub).video_header);
  EXPECT_FALSE(subscribe_hub(*hub).active);
}

TEST(MediaHub, MetadataWithoutAWidthClearsItUntilTheNextAvcHeader) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  hub_set_metadata(*hub, StreamMetadata{.width = 1280, .height = 720, .frame_rate = 30});
  EXPECT_EQ(hub_stream_stats(*hub).width, 1280U);
  EXPECT_EQ(hub_stream_stats(*hub).fps, 30.0);
  // A record replaces the picture values as a whole: a field it lacks becomes unknown and does not
  // keep the 1280 of the record before.
  hub_set_metadata(*hub, StreamMetadata{.height = 720});
  EXPECT_FALSE(hub_stream_stats(*hub).width);
  hub_push_video_tag(*hub, 0, tag(avc_sequence_header({sps_nal({})})));
  EXPECT_EQ(hub_stream_stats(*hub).width, 1920U);
}

TEST(MediaHub, ASlowReaderLosesTheOldestMessagesAndIsToldHowMany) {
  auto hub = new_media_hub();
  hub_begin_stream(*hub);
  auto sub = subscribe_hub(*hub);
  // The ring holds 1,024 messages, so 1,100 pushes without a read overwrite the first 76, those
  // with times 0 to 75.
  for (std::uint32_t i = 0; i < 1100; ++i) hub_push_video_tag(*hub, i, delta_frame());
  async::testing::ManualContext ctx;
  auto first = ctx.start(sub.ring.recv());
  ctx.settle();
  ASSERT_TRUE(*first);
  ASSERT_FALSE(first->value());
  // The loss is reported once, as an error in place of a message; the next receive then returns
  // data again.
  EXPECT_EQ(std::get<async::Lagged>(first->value().error()).skipped, 76U);
  auto next = ctx.start(sub.ring.recv());
  ctx.settle();
  ASSERT_TRUE(*next && (*next)->has_value());
  EXPECT_EQ(std::get<hub_message::Video>(*(*next)->value()).ts_ms, 76U) << "it goes on with the oldest still held";
}

TEST(MediaHub, BeginAndEndShowOnTheStreamStateWatch) {
  auto hub = new_media_hub();
  auto state = hub->stream_state();
  auto sub = subscribe_hub(*hub);
  hub_begin_stream(*hub);
  EXPECT_EQ(sub.ring.pending(), 0U) << "a begin sends nothing on the ring";
  EXPECT_EQ(state.get(), (StreamState{1, true}));
  // A begin without an end in between still counts as a new stream, so the generation goes to 2
  // while `active` stays true.
  hub_begin_stream(*hub);
  EXPECT_EQ(state.get(), (StreamState{2, true}));
  hub_end_stream(*hub);
  // Ending a stream that is already over leaves the state as it is but still sends a message, so
  // readers must cope with a repeated End.
  hub_end_stream(*hub);
  EXPECT_EQ(state.get(), (StreamState{2, false}));
  EXPECT_EQ(sub.ring.pending(), 2U) << "each end sends End";
}

}  // namespace
}  // namespace corvalith::golive
