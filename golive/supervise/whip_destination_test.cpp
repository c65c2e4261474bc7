// WHIP destinations under the direct supervisor, against our own endpoint on
// 127.0.0.1 (golive/whip/whip_peer_testing.hpp): a clip goes live and arrives
// decrypted frame for frame, a lost packet comes back over RTX, the sound is
// Opus that decodes, and a lighter hub goes out as the second simulcast layer.
#include <gtest/gtest.h>

#include <opus/opus.h>

#include <chrono>
#include <fstream>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "golive/supervise/direct_supervisor.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/peers.hpp"
#include "golive/testing/supervised.hpp"
#include "golive/whip/whip_peer_testing.hpp"

namespace corvalith::golive {
namespace {

using testing::WhipPeer;
using testing::WhipPeerOptions;

const std::vector<testing::FileTag>& clip() { return testing::supervisor_clip(); }

class Supervised : public testing::SupervisedTask {
 public:
  // The lambda moves out of the constructor's parameters, which it holds by reference, so it may
  // run only once and only while the base is being constructed.
  Supervised(async::Runtime& runtime, DirectDestination d, std::shared_ptr<MediaHub> hub)
      : SupervisedTask(runtime, "whip", [&](auto status, auto stop_flag) {
          return direct_supervisor(std::move(d), std::move(hub), std::move(status), std::move(stop_flag));
        }) {}
};

TEST(WhipSession, AClipGoesLiveFrameForFrameAndALostPacketComesBackOverRtx) {
  ASSERT_FALSE(clip().empty());
  // The peer loses one video packet on purpose, so that it has something to ask for again.
  WhipPeer peer(WhipPeerOptions{.drop_video_packet = 30});
  // Locals are destroyed in reverse order, so the supervised task goes before the hub, the runtime
  // and the peer it uses.
  async::Runtime runtime({.workers = 2});
  auto hub = std::make_shared<MediaHub>();
  // The spaces around the key are deliberate: the header expected below is "Bearer token-1"
  // without them.
  Supervised d(runtime, DirectDestination{.id = "w", .kind = DirectKind::Whip, .address = peer.url(), .key = " token-1 "},
               hub);
  // The stream has to begin before the wait for Live, since the supervisor connects only once the
  // hub has an active stream. The frames follow after that, because each one is compared below.
  testing::begin_clip_stream(*hub, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub, clip());
  player.join();
  const auto expected = testing::clip_access_units(clip());
  // Waits for the resent packet's frame as well, before the end of the stream closes the session.
  ASSERT_TRUE(peer.wait([&](WhipPeer& p) { return testing::rejoin_h264(testing::of_type(p.rtp(), 127)).size() >= expected.size(); }));
  hub_end_stream(*hub);
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>());
  // The status can reach Waiting before the peer has noted the second request, which is indexed
  // below.
  ASSERT_TRUE(peer.wait([](WhipPeer& p) { return p.requests().size() >= 2; })) << "the resource is deleted";

  const auto requests = peer.requests();
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/whip/live");
  EXPECT_EQ(requests[0].content_type, "application/sdp");
  EXPECT_EQ(requests[0].authorization, "Bearer token-1");
  EXPECT_EQ(requests[1].method, "DELETE");
  // The DELETE goes to the resource's own path, not to the one that was posted to, and carries the
  // same token.
  EXPECT_EQ(requests[1].path, "/whip/resource/1");
  EXPECT_EQ(requests[1].authorization, "Bearer token-1");

  // Every frame, decrypted and rejoined, is the access unit sent, on the 90 kHz clock.
  const auto got = testing::rejoin_h264(testing::of_type(peer.rtp(), 127));
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].second, expected[i].second) << "frame " << i;
    // Only distances from the first frame are compared, so the RTP clock may start anywhere. Clip
    // times are in milliseconds: 100 ms must give 9,000 ticks.
    EXPECT_EQ(got[i].first - got[0].first, (expected[i].first - expected[0].first) * 90) << "frame " << i;
  }
  // An ASSERT, because the value is dereferenced just below.
  ASSERT_TRUE(peer.nacked());
  const auto resent = peer.resent();
  EXPECT_NE(std::find(resent.begin(), resent.end(), *peer.nacked()), resent.end()) << "the NACKed packet came over RTX";

  // The sound is Opus every 20 ms that decodes.
  const auto sound = testing::of_type(peer.rtp(), 111);
  // 2 s in steps of 20 ms is about 100 packets, so 80 leaves room at the ends.
  ASSERT_GE(sound.size(), 80U);  // about 2 s
  int error = 0;
  OpusDecoder* decoder = opus_decoder_create(48000, 2, &error);
  ASSERT_NE(decoder, nullptr);
  // Room for 120 ms at 48 kHz, the longest Opus packet, in two interleaved channels. The packets
  // here must decode to 960 samples per channel, which is 20 ms.
  std::vector<float> pcm(5760 * 2);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    // One decoder takes the packets in order, since Opus carries state from one to the next.
    EXPECT_EQ(opus_decode_float(decoder, sound[i].payload.data(), static_cast<opus_int32>(sound[i].payload.size()),
                                pcm.data(), 5760, 0),
              960);
    if (i > 0) {
      EXPECT_EQ(sound[i].ts - sound[i - 1].ts, 960U);
    }
  }
  // Only EXPECTs stand between the null check and this call, so a failed comparison doesn't skip
  // it.
  opus_decoder_destroy(decoder);
}

TEST(WhipSession, WithALighterHubBothLayersGoOutUnderTheirRestrictionIds) {
  ASSERT_FALSE(clip().empty());
  WhipPeer peer(WhipPeerOptions{.simulcast = true});
  async::Runtime runtime({.workers = 2});
  auto hub = std::make_shared<MediaHub>();
  auto light = std::make_shared<MediaHub>();
  Supervised d(runtime,
               DirectDestination{.id = "w", .kind = DirectKind::Whip, .address = peer.url(), .light_hub = light}, hub);
  // The supervisor follows the main hub's stream alone, so the lighter one begins first and is
  // already running when the session starts.
  testing::begin_clip_stream(*light, clip());
  testing::begin_clip_stream(*hub, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  // Both players start before either is joined, so that neither layer waits for the other's whole
  // clip.
  testing::ClipPlayer main_player(hub, clip());
  testing::ClipPlayer light_player(light, clip());
  main_player.join();
  light_player.join();
  const auto expected = testing::clip_access_units(clip());
  // Two layers of the clip, sent faster than real time: a loaded machine's peer
  // takes a while to decrypt and rejoin them all.
  ASSERT_TRUE(peer.wait(
      [&](WhipPeer& p) {
        // Both hubs play the same clip, so one list of expected frames serves for both layers.
        return testing::rejoin_h264(testing::of_layer(p.rtp(), "h")).size() >= expected.size() &&
               testing::rejoin_h264(testing::of_layer(p.rtp(), "l")).size() >= expected.size();
      },
      std::chrono::seconds(60)));
  const auto packets = peer.rtp();
  EXPECT_TRUE(testing::of_layer(packets, "").empty()) << "every video packet names its layer";
  for (const std::string_view rid : {"h", "l"}) {
    const auto layer = testing::of_layer(packets, rid);
    // Within a layer there is one SSRC; the check after the loop makes sure that the two layers
    // don't share it.
    EXPECT_TRUE(std::all_of(layer.begin(), layer.end(), [&](const auto& p) { return p.ssrc == layer[0].ssrc; }));
    const auto got = testing::rejoin_h264(layer);
    ASSERT_EQ(got.size(), expected.size()) << rid;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].second, expected[i].second) << rid << " frame " << i;
  }
  EXPECT_NE(testing::of_layer(packets, "h")[0].ssrc, testing::of_layer(packets, "l")[0].ssrc);
  // Ending the main stream is enough to bring the destination back to Waiting.
  hub_end_stream(*hub);
  EXPECT_TRUE(d.wait_for<destination_state::Waiting>());
}

// aiortc (Debian's python3-aiortc) as the endpoint: a WebRTC stack not ours
// takes the offer, connects, and decodes what arrives of a 10 s clip sent at
// five times its pace.
TEST(WhipSession, AiortcConnectsAndDecodesTheClipsPicturesAndSound) {
  // Static, so the clip is made and read once even when the test is repeated in one process.
  static const auto tags = testing::read_flv_tags(testing::make_test_clip(testing::kPeerClip));
  ASSERT_FALSE(tags.empty());
  const testing::TempFolder temp("whip-aiortc");
  const std::uint16_t port = testing::free_port();
  const auto log = temp.path() / "endpoint.jsonl";
  const char* root = std::getenv("CORVALITH_SOURCE_DIR");
  // Without the variable, the path comes from this source file: two steps up from
  // golive/supervise/whip_destination_test.cpp is golive, which holds the testing folder.
  const auto script = root != nullptr ? std::filesystem::path(root) / "golive/testing/whip_endpoint.py"
                                      : std::filesystem::path(__FILE__).parent_path().parent_path() / "testing/whip_endpoint.py";
  testing::Peer endpoint({"/usr/bin/python3", script.string(), std::to_string(port), log.string(), "--media"},
                         temp.path() / "endpoint.out");
  // The script takes a moment to start, and an offer sent before it listens would fail.
  ASSERT_TRUE(testing::wait_for_listener(port, std::chrono::seconds(10)));
  async::Runtime runtime({.workers = 2});
  auto hub = std::make_shared<MediaHub>();
  Supervised d(runtime,
               DirectDestination{.id = "w", .kind = DirectKind::Whip,
                                 .address = "http://127.0.0.1:" + std::to_string(port) + "/whip/live"},
               hub);
  testing::begin_clip_stream(*hub, tags);
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub, tags, 1, 5);
  player.join();
  // The last line holds the counts so far.
  const auto frames = [&](std::string_view kind) -> std::int64_t {
    // The log is read afresh on each call while the endpoint may still be writing. A last line
    // that doesn't parse or lacks the count gives 0, which only costs the poll below another turn.
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line)) {
      if (line.find("\"frames\"") != std::string::npos) last = line;
    }
    const auto v = json::parse_value(last);
    if (!v || !v->contains("frames") || !(*v)["frames"].contains(std::string(kind))) return 0;
    return (*v)["frames"][std::string(kind)].get<std::int64_t>();
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Running out of time ends the loop without a failure of its own; the checks after it then show
  // which count fell short. Both bounds are 95 %: 285 of 300 pictures, and 475 of the 500 sound
  // frames that 10 s holds at 20 ms each.
  while ((frames("video") < 285 || frames("audio") < 475) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(frames("video"), 285) << "of 300 pictures sent";
  EXPECT_GE(frames("audio"), 475) << "of 500 sound frames sent";
  hub_end_stream(*hub);
  EXPECT_TRUE(d.wait_for<destination_state::Waiting>());
}

}  // namespace
}  // namespace corvalith::golive
