#include "golive/whip/whip_reach.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "golive/reach/reach.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"
#include "golive/webrtc/sdp.hpp"
#include "golive/whip/http_response.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

SdpAnswer answer_keeping(std::vector<std::uint8_t> video, std::string direction = "recvonly") {
  SdpMedia v{.kind = "video", .port = 9, .payload_types = std::move(video), .direction = direction,
             .ice_ufrag = "u", .ice_pwd = "p", .fingerprint = "sha-256 AA", .setup = "active"};
  SdpMedia a = v;
  a.kind = "audio";
  a.payload_types = {111};
  return SdpAnswer{{v, a}};
}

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
  EXPECT_EQ(parsed->media[0].payload_types.front(), 127);
  EXPECT_EQ(parsed->media[1].payload_types, std::vector<std::uint8_t>{111});
  EXPECT_NE(offer.find("a=msid:corvalith video"), std::string::npos);
}

TEST(WhipAnswer, PayloadTypesPreferPacketizationModeOneAndForeignAnswersAreRefused) {
  EXPECT_EQ(payload_type_for(answer_keeping({127, 125, 108, 102}), 0, WebRtcCodec::H264), 127);
  EXPECT_EQ(payload_type_for(answer_keeping({125, 108}), 0, WebRtcCodec::H264), 108);
  EXPECT_EQ(payload_type_for(answer_keeping({125}), 0, WebRtcCodec::H264), 125);
  EXPECT_EQ(payload_type_for(answer_keeping({127, 102}), 0, WebRtcCodec::H265), 102);
  EXPECT_EQ(payload_type_for(answer_keeping({127}), 0, WebRtcCodec::H265), std::nullopt);
  EXPECT_EQ(payload_type_for(answer_keeping({127}), 1, WebRtcCodec::Opus), 111);

  EXPECT_TRUE(check_whip_answer(answer_keeping({127})));
  EXPECT_FALSE(check_whip_answer(answer_keeping({96})));
  EXPECT_FALSE(check_whip_answer(answer_keeping({127}, "sendrecv")));
  auto swapped = answer_keeping({127});
  std::swap(swapped.media[0], swapped.media[1]);
  EXPECT_FALSE(check_whip_answer(swapped));
  EXPECT_FALSE(parse_sdp("hello"));
  EXPECT_FALSE(parse_sdp("v=0\r\ns=-\r\n")) << "no media";
}

TEST(HttpResponseReader, LengthsChunksAndCloseFrameTheBody) {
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
  HttpResponseReader head;
  (void)head.feed(Bytes(kHttpHeadLimit + 10, 'a'));
  EXPECT_EQ(head.state(), S::Bad) << "a head that never ends";
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(499), "499 <unknown status code>");
}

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

fs::path endpoint_script() {
  if (const char* root = std::getenv("CORVALITH_SOURCE_DIR")) return fs::path(root) / "golive/testing/whip_endpoint.py";
  return fs::path(__FILE__).parent_path().parent_path() / "testing/whip_endpoint.py";
}

// aiortc's endpoint on a port of its own, and the requests it logged.
class Endpoint {
 public:
  Endpoint(const fs::path& dir, std::vector<std::string> options) : log_(dir / ("requests-" + std::to_string(port) + ".jsonl")) {
    std::vector<std::string> argv{"/usr/bin/python3", endpoint_script().string(), std::to_string(port), log_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    peer_ = testing::Peer(argv, dir / ("endpoint-" + std::to_string(port) + ".out"));
    ready = testing::wait_for_listener(port, 10s);
  }
  std::vector<json::Value> requests(std::size_t at_least = 0) const {
    std::vector<json::Value> out;
    for (int i = 0; i < 200; ++i) {
      out.clear();
      std::ifstream in(log_);
      std::string line;
      while (std::getline(in, line)) {
        if (auto v = json::parse_value(line)) out.push_back(*v);
      }
      if (out.size() >= at_least) break;
      std::this_thread::sleep_for(20ms);
    }
    return out;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/whip/live"; }
  const std::uint16_t port = testing::free_port();
  bool ready = false;

 private:
  fs::path log_;
  testing::Peer peer_;
};

class WhipReach : public ::testing::Test {
 protected:
  ReachReport reach(const std::string& url, const std::string& key) {
    auto got = async::block_on(runtime_.executor(), test_reach(url, key));
    EXPECT_TRUE(got);
    return got ? *got : ReachReport{};
  }
  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder temp_{"whip-reach"};
};

TEST_F(WhipReach, AiortcTakesTheOfferAndTheResourceIsDeletedWithTheToken) {
  const Endpoint server(temp_.path(), {});
  ASSERT_TRUE(server.ready);
  const auto report = reach(server.url(), "  secret-token ");
  EXPECT_TRUE(report.ok) << report.message;
  EXPECT_TRUE(report.rtt_ms);
  EXPECT_EQ(report.message, "Your WebRTC server took the offer and the token.");
  const auto requests = server.requests(2);
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0]["method"].get<std::string>(), "POST");
  EXPECT_EQ(requests[0]["path"].get<std::string>(), "/whip/live");
  EXPECT_EQ(requests[0]["content_type"].get<std::string>(), "application/sdp");
  EXPECT_EQ(requests[0]["authorization"].get<std::string>(), "Bearer secret-token");
  EXPECT_TRUE(requests[0]["offer_taken"].get<bool>()) << json::value_to_text(requests[0]);
  EXPECT_EQ(requests[1]["method"].get<std::string>(), "DELETE");
  EXPECT_EQ(requests[1]["path"].get<std::string>(), "/resource/1") << "the relative location, resolved";
  EXPECT_EQ(requests[1]["authorization"].get<std::string>(), "Bearer secret-token");
}

TEST_F(WhipReach, RefusalsStatusesAndForeignBodiesAreNamedWithTheHost) {
  struct Case {
    std::vector<std::string> options;
    std::string key;
    ReachReport report;
    std::size_t requests;  // the POST, and a DELETE when a resource was named
  };
  const ReachReport bare_ok{.ok = true, .message = "Your WebRTC server took the offer."};
  const Case cases[] = {
      {{"--status", "401"}, "", reach_failure(std::string("127.0.0.1 refused the token (the key).")), 1},
      {{"--status", "404"}, "t", reach_failure(std::string("127.0.0.1 answered 404 Not Found.")), 1},
      {{"--body", "hello"}, "t", reach_failure(std::string("127.0.0.1 answered something that isn't WebRTC.")), 2},
      {{"--no-location"}, "   ", bare_ok, 1},
  };
  for (const auto& c : cases) {
    const Endpoint server(temp_.path(), c.options);
    ASSERT_TRUE(server.ready);
    auto report = reach(server.url(), c.key);
    if (report.ok) report.rtt_ms.reset();
    EXPECT_EQ(report, c.report) << c.options[0] << ": " << report.message;
    std::this_thread::sleep_for(200ms);  // a DELETE that shouldn't come has its time to come
    const auto requests = server.requests(c.requests);
    EXPECT_EQ(requests.size(), c.requests) << c.options[0];
    for (const auto& r : requests) {
      if (c.key.find_first_not_of(' ') == std::string::npos) {
        EXPECT_TRUE(r["authorization"].is_null()) << "no token, no header";
      }
    }
  }
}

TEST_F(WhipReach, AServerThatNeverAnswersTimesOut) {
  const Endpoint server(temp_.path(), {"--silent"});
  ASSERT_TRUE(server.ready);
  DirectDestination d{.id = "test", .kind = DirectKind::Whip, .address = server.url()};
  auto got = async::block_on(runtime_.executor(), reach_whip(d, 500ms));
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  EXPECT_EQ(format_link_error(got->error()), "127.0.0.1 took too long to answer.");
}

}  // namespace
}  // namespace corvalith::golive
