/*
 * Tests the pieces of the WHIP exchange on fixed values, with no network: the offer's text, the
 * judging of answers, the framing of HTTP responses, and the choice of addresses for ICE. Offers
 * are checked by reading them back with parse_sdp, so the writer and the parser are tested against
 * each other. Answers are built directly as structs by answer_keeping, which leaves the parser out
 * of those cases.
 */
#include "golive/whip/whip_reach.hpp"

#include <gtest/gtest.h>

#include "golive/webrtc/sdp.hpp"
#include "golive/whip/http_response.hpp"

namespace corvalith::golive {
namespace {

// The audio line is a copy of the video line, so a changed direction applies to both and the
// credentials agree, as they do in a bundled session.
SdpAnswer answer_keeping(std::vector<std::uint8_t> video, std::string direction = "recvonly") {
  SdpMedia v{.kind = "video", .port = 9, .payload_types = std::move(video), .direction = direction,
             .ice_ufrag = "u", .ice_pwd = "p", .fingerprint = "sha-256 AA", .setup = "active"};
  SdpMedia a = v;
  a.kind = "audio";
  a.payload_types = {111};
  return SdpAnswer{{v, a}};
}

// The addresses and credentials are fixed, so the candidate line can be compared whole.
TEST(WhipOffer, VideoThenAudioSendOnlyWithTheThreeCodecsAndOneHostCandidate) {
  const std::string offer = write_whip_offer({.ice_ufrag = "ufrag", .ice_pwd = "password-of-22-chars!!", .fingerprint = "AB:CD",
                                              .candidate = {IpAddress::v4(192, 168, 1, 5), 50000}});
  const auto parsed = parse_sdp(offer);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->media.size(), 2U);
  EXPECT_EQ(parsed->media[0].kind, "video");
  EXPECT_EQ(parsed->media[1].kind, "audio");
  for (const auto& m : parsed->media) {
    EXPECT_EQ(m.direction, "sendonly");
    EXPECT_EQ(m.setup, "actpass");
    EXPECT_EQ(m.fingerprint, "sha-256 AB:CD");
    EXPECT_EQ(m.candidates, std::vector<std::string>{"1 1 udp 2130706431 192.168.1.5 50000 typ host"});
    for (const auto& [pt, map] : m.rtpmaps) {
      EXPECT_TRUE(map.starts_with("H264/") || map.starts_with("H265/") || map.starts_with("opus/") || map.starts_with("rtx/"))
          << map;
    }
  }
  // Order in the list is preference, so 127 has to lead.
  EXPECT_EQ(parsed->media[0].payload_types.front(), 127);
  EXPECT_EQ(parsed->media[1].payload_types, std::vector<std::uint8_t>{111});
  EXPECT_NE(offer.find("a=msid:corvalith video"), std::string::npos);
}

TEST(WhipAnswer, PayloadTypesPreferPacketizationModeOneAndForeignAnswersAreRefused) {
  EXPECT_EQ(payload_type_for(answer_keeping({127, 125, 108, 102}), 0, WebRtcCodec::H264), 127);
  // 108 wins although 125 is listed first: the choice follows our own ranking and not the answer's
  // order. 125 is taken only when it's alone, as the next line shows.
  EXPECT_EQ(payload_type_for(answer_keeping({125, 108}), 0, WebRtcCodec::H264), 108);
  EXPECT_EQ(payload_type_for(answer_keeping({125}), 0, WebRtcCodec::H264), 125);
  EXPECT_EQ(payload_type_for(answer_keeping({127, 102}), 0, WebRtcCodec::H265), 102);
  EXPECT_EQ(payload_type_for(answer_keeping({127}), 0, WebRtcCodec::H265), std::nullopt);
  // The second argument is the index of the media line; 1 is the audio.
  EXPECT_EQ(payload_type_for(answer_keeping({127}), 1, WebRtcCodec::Opus), 111);

  EXPECT_TRUE(check_whip_answer(answer_keeping({127})));
  EXPECT_FALSE(check_whip_answer(answer_keeping({96})));
  EXPECT_FALSE(check_whip_answer(answer_keeping({127}, "sendrecv")));
  // Lines are matched by position, so the same two in the other order must fail.
  auto swapped = answer_keeping({127});
  std::swap(swapped.media[0], swapped.media[1]);
  EXPECT_FALSE(check_whip_answer(swapped));
  EXPECT_FALSE(parse_sdp("hello"));
  EXPECT_FALSE(parse_sdp("v=0\r\ns=-\r\n")) << "no media";
}

TEST(HttpResponseReader, LengthsChunksAndCloseFrameTheBody) {
  // closed says whether the server hangs up after the bytes. That ends a body with neither length
  // nor chunks, but cuts short one that promised more: 9 announced and 5 received is Bad, with the
  // 5 bytes still in the body.
  struct Case {
    std::string bytes;
    bool closed;
    HttpResponseReader::State state;
    std::string body;
  };
  using S = HttpResponseReader::State;
  const Case cases[] = {
      {"HTTP/1.1 201 Created\r\nContent-Length: 5\r\nLocation: /r\r\n\r\nhello", false, S::Done, "hello"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", false, S::Done, "abcde"},
      {"HTTP/1.1 200 OK\r\n\r\nuntil the end", true, S::Done, "until the end"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", true, S::Bad, "short"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n", false, S::Bad, ""},
      {"SSH-2.0-OpenSSH\r\n\r\n", false, S::Bad, ""},
      {"HTTP/1.1 204 No Content\r\n\r\n", false, S::Done, ""},
  };
  for (const auto& c : cases) {
    HttpResponseReader r;
    // A byte at a time, as a slow server sends it.
    for (const char ch : c.bytes) (void)r.feed(ByteView(reinterpret_cast<const std::uint8_t*>(&ch), 1));
    if (c.closed) (void)r.close();
    EXPECT_EQ(r.state(), c.state) << c.bytes;
    EXPECT_EQ(r.body(), c.body) << c.bytes;
  }
  // No line end ever comes, so only the size limit can stop this one.
  HttpResponseReader head;
  (void)head.feed(Bytes(kHttpHeadLimit + 10, 'a'));
  EXPECT_EQ(head.state(), S::Bad) << "a head that never ends";
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(499), "499 <unknown status code>");
}

// Loopback passes in both families, which lets a server on the same computer be used. Link-local
// IPv4, multicast, addresses starting with 0 and the unspecified "::" are turned down, with the
// address in the message.
TEST(WhipCandidate, UnusableAddressesAreNamed) {
  EXPECT_EQ(host_candidate_problem(IpAddress::v4(127, 0, 0, 1)), std::nullopt);
  EXPECT_EQ(host_candidate_problem(IpAddress::v4(192, 168, 0, 2)), std::nullopt);
  EXPECT_EQ(host_candidate_problem(IpAddress::v4(169, 254, 3, 4)), "invalid ip 169.254.3.4");
  EXPECT_EQ(host_candidate_problem(IpAddress::v4(239, 1, 1, 1)), "invalid ip 239.1.1.1");
  EXPECT_EQ(host_candidate_problem(IpAddress::v4(0, 1, 1, 1)), "invalid ip 0.1.1.1");
  EXPECT_EQ(host_candidate_problem(*parse_ip("::")), "invalid ip ::");
  EXPECT_EQ(host_candidate_problem(*parse_ip("ff02::1")), "invalid ip ff02::1");
  EXPECT_EQ(host_candidate_problem(*parse_ip("::1")), std::nullopt);
}

}  // namespace
}  // namespace corvalith::golive
