// WHIP sessions against our own endpoint on 127.0.0.1 (whip_peer_testing.hpp):
// each refusal reads as the user sees it, with the resource deleted only after
// an accepted answer; what the media can't carry; the AAC-to-Opus sound.
#include "golive/whip/whip_session.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "golive/testing/peers.hpp"
#include "golive/whip/whip_peer_testing.hpp"
#include "golive/whip/sound_transcoder.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
using testing::WhipPeer;
using testing::WhipPeerOptions;

// One session on a runtime of its own, to its end.
DirectOutcome run_session(async::Runtime& runtime, const std::string& address, const std::string& key, MediaHub& hub,
                          std::uint64_t generation) {
  auto [status, reader] = new_destination_status();
  std::optional<DirectOutcome> out;
  DirectDestination d{.id = "w", .kind = DirectKind::Whip, .address = address, .key = key};
  auto run = [&]() -> async::Task<void> {
    auto session = whip_session(d, hub, status, generation);
    out = co_await std::move(session);
  };
  EXPECT_FALSE(async::block_on(runtime.executor(), run()));
  return out.value_or(LinkError{LinkErrorKind::Invalid, "not run"});
}

std::string text_of(const DirectOutcome& o) {
  return std::holds_alternative<DirectEnded>(o) ? "ended" : format_link_error(std::get<LinkError>(o));
}

TEST(WhipSession, RefusalsReadAsTheUserSeesThemAndNoDeleteBeforeAnAcceptedAnswer) {
  struct Case {
    WhipPeerOptions options;
    std::string key;
    std::string text;
    std::optional<std::string> authorization;
  };
  const Case cases[] = {
      {{.status = 401}, "k", "127.0.0.1 refused the token (the key).", "Bearer k"},
      {{.status = 403}, "k", "127.0.0.1 refused the token (the key).", "Bearer k"},
      {{.status = 404}, "  ", "127.0.0.1 answered 404 Not Found.", std::nullopt},
      {{.status = 200, .body = "hello"}, "", "127.0.0.1 answered something that isn't WebRTC.", std::nullopt},
      {{.video_types = {96}}, "k", "127.0.0.1's answer won't do: payload type 96 wasn't offered.", "Bearer k"},
  };
  async::Runtime runtime({.workers = 1});
  MediaHub hub;
  hub_begin_stream(hub);
  for (const auto& c : cases) {
    WhipPeer peer(c.options);
    EXPECT_EQ(text_of(run_session(runtime, peer.url(), c.key, hub, 1)), c.text);
    std::this_thread::sleep_for(100ms);  // a DELETE, were one sent, would land by now
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1U) << c.text;
    EXPECT_EQ(requests[0].authorization, c.authorization) << c.text;
  }
  const std::uint16_t nobody = testing::free_port();
  EXPECT_EQ(text_of(run_session(runtime, fmt::format("http://127.0.0.1:{}/w", nobody), "", hub, 1)), "Couldn't reach 127.0.0.1.");
  EXPECT_EQ(text_of(run_session(runtime, "http://192.168.1.1/whip", "", hub, 1)),
            "A WHIP address is https:// (plain http:// only on this computer).");
  WhipPeer silent(WhipPeerOptions{.silent = true});
  EXPECT_EQ(text_of(run_session(runtime, silent.url(), "", hub, 1)), "127.0.0.1 took too long to answer.");
}

// A crafted legacy HEVC sequence header: one VPS in the record, 4-byte lengths.
Bytes hevc_sequence_header() {
  Bytes t{0x1C, 0, 0, 0, 0};
  Bytes record(22, 0);
  record[0] = 1;
  record[21] = 3;
  put_bytes(t, record);
  put_bytes(t, Bytes{1, 0x20, 0, 1, 0, 2, 0x40, 0x01});
  return t;
}

TEST(WhipSession, WhatTheMediaCantCarryEndsItAndAnAcceptedAnswerIsDeletedAfter) {
  async::Runtime runtime({.workers = 1});
  {  // HEVC to a server that takes H.264 only: refused before anything is sent.
    WhipPeer peer(WhipPeerOptions{});
    MediaHub hub;
    hub_begin_stream(hub);
    hub_push_video_tag(hub, 0, share_bytes(hevc_sequence_header()));
    EXPECT_EQ(text_of(run_session(runtime, peer.url(), "", hub, 1)),
              "127.0.0.1 doesn't take HEVC over WebRTC: pick an H.264 encoder in the Studio's video settings.");
    EXPECT_TRUE(peer.wait([](WhipPeer& p) { return p.requests().size() == 2; }, 5s));
    EXPECT_TRUE(peer.rtp().empty());
  }
  {  // A hub already on another stream: ended at once, nothing sent, the resource deleted.
    WhipPeer peer(WhipPeerOptions{});
    MediaHub hub;
    hub_begin_stream(hub);
    EXPECT_EQ(text_of(run_session(runtime, peer.url(), "", hub, 7)), "ended");
    ASSERT_TRUE(peer.wait([](WhipPeer& p) { return p.requests().size() == 2; }, 5s));
    EXPECT_EQ(peer.requests()[1].method, "DELETE");
  }
  {  // A 2xx answer without Location: nothing to delete.
    WhipPeer peer(WhipPeerOptions{.location = std::nullopt});
    MediaHub hub;
    hub_begin_stream(hub);
    EXPECT_EQ(text_of(run_session(runtime, peer.url(), "", hub, 7)), "ended");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(peer.requests().size(), 1U);
  }
  {  // No ICE answer within 15 s.
    WhipPeer peer(WhipPeerOptions{.answer_stun = false});
    MediaHub hub;
    hub_begin_stream(hub);
    EXPECT_EQ(text_of(run_session(runtime, peer.url(), "", hub, 1)), "127.0.0.1 took too long to answer.");
    EXPECT_TRUE(peer.wait([](WhipPeer& p) { return p.requests().size() == 2; }, 5s));
  }
}

TEST(SoundTranscoder, AacBecomesDecodableOpusEvery20MsAtAnyRate) {
  for (const int rate : {48000, 44100}) {
    const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 1, .sample_rate = rate, .channels = rate == 48000 ? 2 : 1}));
    ASSERT_FALSE(tags.empty());
    std::optional<SoundTranscoder> t;
    std::vector<OpusPacket> packets;
    std::size_t frames = 0;
    for (const auto& tag : tags) {
      if (tag.type != 8 || tag.body.size() < 2) continue;
      if (tag.body[1] == 0) {
        auto made = new_sound_transcoder(ByteView(tag.body).subspan(2), 128);
        ASSERT_TRUE(made) << made.error().text;
        t.emplace(std::move(*made));
      } else if (t) {
        ++frames;
        for (auto& p : transcode_aac_frame(*t, ByteView(tag.body).subspan(2))) packets.push_back(std::move(p));
      }
    }
    // Every 1,024 samples at the source rate make 1024 × 48000 / rate at 48 kHz.
    const double samples = static_cast<double>(frames) * 1024 * 48000 / rate;
    EXPECT_NEAR(static_cast<double>(packets.size()), samples / 960, 3) << rate;
    for (std::size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(packets[i].offset, i * 960) << rate;
  }
  const auto bad = new_sound_transcoder(Bytes{}, 128);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, LinkErrorKind::Refused);
  EXPECT_TRUE(bad.error().text.starts_with("WebRTC's sound couldn't be made: ")) << bad.error().text;
}

}  // namespace
}  // namespace corvalith::golive
