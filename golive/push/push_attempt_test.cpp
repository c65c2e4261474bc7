// One push attempt into the local ingest, whose hub shows exactly what the
// server received: the header first, nothing before a keyframe, times from 0.
#include "golive/push/push_attempt.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/hub_player.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

struct Received {
  std::vector<HubMessage> messages;
  bool ended = false;
};

// A receive error also ends the loop but leaves `ended` false, so a lag or an early close fails
// the test instead of passing as a short stream.
async::Task<void> drain(async::BroadcastReceiver<HubMessage>& ring, Received& out) {
  for (;;) {
    auto next = ring.recv();
    auto got = co_await std::move(next);
    if (!got) co_return;
    if (std::holds_alternative<hub_message::End>(**got)) {
      out.ended = true;
      co_return;
    }
    out.messages.push_back(**got);
  }
}

// Stores the result where the test can read it. `end` must outlive the task and is read only after
// wait_until_finished.
async::Task<void> attempt(PushAttempt a, std::optional<AttemptEnd>& end) {
  auto run = run_push_attempt(std::move(a));
  end = co_await std::move(run);
}

// In these tags a second byte of 0 marks a codec header and 1 a frame. Metadata counts as header
// too, so the search for the first frame steps over it.
bool is_header(const HubMessage& m) {
  if (const auto* v = std::get_if<hub_message::Video>(&m)) return v->tag->size() > 1 && (*v->tag)[1] == 0;
  if (const auto* a = std::get_if<hub_message::Audio>(&m)) return a->tag->size() > 1 && (*a->tag)[1] == 0;
  return true;
}

TEST(PushAttempt, AJoinMidStreamSendsTheHeaderThenWaitsForAKeyframeWithTimesFromZero) {
  const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 2}));
  ASSERT_FALSE(tags.empty());
  async::Runtime runtime({.workers = 2});
  auto received = new_media_hub();
  // Port 0 lets the system pick a free one, and the URL below is built from the listener that got
  // it.
  auto server = bind_ingest_server(runtime.executor(), 0, "k", received);
  ASSERT_TRUE(server);
  const auto url = parse_rtmp_server_url(ingest_rtmp_url(server->listener));
  ASSERT_TRUE(url);
  auto [ingest_stop, ingest_stop_rx] = async::watch(false);
  async::spawn(runtime.executor(), "ingest", ingest_accept_loop(std::move(*server), std::move(ingest_stop_rx)));
  // Subscribed before the attempt starts, so the header it sends is also seen here.
  HubSubscription at_server = subscribe_hub(*received);

  auto source = new_media_hub();
  testing::begin_clip_stream(*source, tags);
  auto [status, status_rx] = new_destination_status();
  auto [stop, stop_rx] = async::watch(false);
  const std::string key = "k";
  std::optional<std::chrono::steady_clock::time_point> live_since;
  SentStreamFacts facts;
  std::optional<AttemptEnd> end;
  // Read after the clip stream has begun. With an older generation the attempt would end with
  // StreamEnded before sending anything.
  const auto generation = source->stream_state().get().generation;
  auto handle = async::spawn_abortable(
      runtime.executor(), "attempt",
      attempt(PushAttempt{*url, key, std::nullopt, stop_rx, false, false, *source, status, generation, live_since,
                          facts},
              end));
  // Live is published once the header is out, so the loop below waits for it before pushing
  // frames. The deadline turns a hang into a failed assertion.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!std::holds_alternative<destination_state::Live>(status_rx.get().state) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(std::holds_alternative<destination_state::Live>(status_rx.get().state));
  // Reading this from the test's thread relies on the attempt setting it before it publishes Live.
  EXPECT_TRUE(live_since);
  EXPECT_EQ(facts.width, 640U);
  EXPECT_EQ(facts.video_codec, VideoCodec::H264);

  // Joined after the first keyframe: from the second frame on, 5 s into the
  // stream, at the pace of a live encoder (a reader far behind drops video).
  const auto start = std::chrono::steady_clock::now();
  bool past_first_frame = false;
  long after_second_keyframe = 0;
  int keyframes = 0;
  for (const auto& t : tags) {
    if (t.type == 18 || testing::is_sequence_header(t)) continue;
    // A first byte such as 0x17 has frame type 1 in its upper half, which is a keyframe. The count
    // includes the first keyframe although it isn't pushed, so the second one is where sending
    // should begin.
    if (t.type == 9 && t.body[1] == 1 && (t.body[0] >> 4) == 1) ++keyframes;
    if (t.type == 9 && keyframes >= 2 && t.body[1] == 1) ++after_second_keyframe;
    if (!past_first_frame) {
      past_first_frame = t.type == 9;
      continue;
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(t.timestamp));
    // The 5000 ms offset shows the rebasing: the keyframe at 1000 is pushed as 6000 and must
    // arrive as 0, and a last frame near 2000 is pushed near 7000 and must arrive near 1000.
    if (t.type == 9) hub_push_video_tag(*source, t.timestamp + 5000, share_bytes(t.body));
    if (t.type == 8) hub_push_audio_tag(*source, t.timestamp + 5000, share_bytes(t.body));
  }
  hub_end_stream(*source);
  // Waiting for the task also makes sure that `end` is written before it is read.
  ASSERT_TRUE(handle.wait_until_finished(10s));
  ASSERT_TRUE(end);
  EXPECT_TRUE(std::holds_alternative<attempt_end::StreamEnded>(*end));

  Received got;
  auto collect = async::with_timeout(drain(at_server.ring, got), 5s);
  ASSERT_TRUE(async::block_on(runtime.executor(), std::move(collect)));
  ASSERT_TRUE(got.ended);
  std::size_t first_frame = 0;
  while (first_frame < got.messages.size() && is_header(got.messages[first_frame])) ++first_frame;
  ASSERT_LT(first_frame, got.messages.size());
  EXPECT_GE(first_frame, 2U) << "the sequence headers came first";
  const auto* first = std::get_if<hub_message::Video>(&got.messages[first_frame]);
  ASSERT_TRUE(first) << "audio before the first picture is dropped";
  EXPECT_TRUE(first->keyframe);
  EXPECT_EQ(first->ts_ms, 0U);
  // Counts frames and not headers, to match how after_second_keyframe was counted. An equal number
  // means that no picture was lost or sent twice.
  long frames = 0;
  std::uint32_t last_ts = 0;
  for (std::size_t i = first_frame; i < got.messages.size(); ++i) {
    if (const auto* v = std::get_if<hub_message::Video>(&got.messages[i])) {
      frames += v->tag->size() > 1 && (*v->tag)[1] == 1 ? 1 : 0;
      last_ts = v->ts_ms;
    }
  }
  EXPECT_EQ(frames, after_second_keyframe);
  EXPECT_NEAR(static_cast<double>(last_ts), 1000.0, 40.0) << "the second keyframe was at 1 s, the last frame near 2 s";
  ingest_stop.send(true);
}

}  // namespace
}  // namespace corvalith::golive
