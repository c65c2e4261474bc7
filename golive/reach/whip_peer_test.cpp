// WHIP's reach test against aiortc's endpoint (golive/testing/whip_endpoint.py):
// what the server received, the sentences of each refusal, and the DELETE of
// the resource it named.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "golive/reach/reach.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"
#include "golive/whip/whip_reach.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Without the variable the path comes from this source file: up from reach to golive, then into
// testing.
fs::path endpoint_script() {
  if (const char* root = std::getenv("CORVALITH_SOURCE_DIR")) return fs::path(root) / "golive/testing/whip_endpoint.py";
  return fs::path(__FILE__).parent_path().parent_path() / "testing/whip_endpoint.py";
}

// aiortc's endpoint on a port of its own, and the requests it logged.
class Endpoint {
 public:
  // The port is part of the log's name, so servers that share one folder keep their requests
  // apart.
  Endpoint(const fs::path& dir, std::vector<std::string> options) : log_(dir / ("requests-" + std::to_string(port) + ".jsonl")) {
    std::vector<std::string> argv{"/usr/bin/python3", endpoint_script().string(), std::to_string(port), log_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    peer_ = testing::Peer(argv, dir / ("endpoint-" + std::to_string(port) + ".out"));
    // The constructor can't fail a test itself, so each test asserts ready before using the
    // server.
    ready = testing::wait_for_listener(port, 10s);
  }
  // Waits for at least this many requests, looking up to 200 times 20 ms apart, about 4 s. It
  // returns what it last read even if that is fewer, so callers check the size. With 0 it reads
  // once.
  std::vector<json::Value> requests(std::size_t at_least = 0) const {
    std::vector<json::Value> out;
    for (int i = 0; i < 200; ++i) {
      // Every pass reads the log from its start, so the earlier result is cleared or its entries
      // would count twice.
      out.clear();
      std::ifstream in(log_);
      std::string line;
      while (std::getline(in, line)) {
        // A line the server is still writing doesn't parse and is left out; the next pass can read
        // it whole.
        if (auto v = json::parse_value(line)) out.push_back(*v);
      }
      if (out.size() >= at_least) break;
      std::this_thread::sleep_for(20ms);
    }
    return out;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/whip/live"; }
  // Members are initialised in declaration order and log_ is named after the port, so this has to
  // stay above it.
  const std::uint16_t port = testing::free_port();
  bool ready = false;

 private:
  fs::path log_;
  testing::Peer peer_;
};

class WhipReach : public ::testing::Test {
 protected:
  // Runs the whole of test_reach, so the choice of WHIP from an http address is tested along with
  // the exchange.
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
  // The spaces around the key must be gone in the Authorization headers checked below.
  const auto report = reach(server.url(), "  secret-token ");
  EXPECT_TRUE(report.ok) << report.message;
  EXPECT_TRUE(report.rtt_ms);
  EXPECT_EQ(report.message, "Your WebRTC server took the offer and the token.");
  // The DELETE may reach the log after the report is back, so this waits for both requests.
  const auto requests = server.requests(2);
  // Has to be an ASSERT, since the lines below index both entries.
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

// Each case starts its own server with one behaviour and compares the entire report, then the
// number of requests. The body that isn't SDP still expects two, because its answer named a
// resource that has to be deleted.
TEST_F(WhipReach, RefusalsStatusesAndForeignBodiesAreNamedWithTheHost) {
  struct Case {
    std::vector<std::string> options;
    std::string key;
    ReachReport report;
    std::size_t requests;  // the POST, and a DELETE when a resource was named
  };
  // Has no rtt_ms, as the loop removes the measured time before comparing.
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
    // The time differs from run to run, so only its value on success is dropped. A failure keeps
    // the field, and the comparison then proves it empty.
    if (report.ok) report.rtt_ms.reset();
    EXPECT_EQ(report, c.report) << c.options[0] << ": " << report.message;
    std::this_thread::sleep_for(200ms);  // a DELETE that shouldn't come has its time to come
    // This returns as soon as the expected number is there, so one request too many shows only
    // thanks to the pause before it.
    const auto requests = server.requests(c.requests);
    EXPECT_EQ(requests.size(), c.requests) << c.options[0];
    for (const auto& r : requests) {
      // True for the empty key and for the one of three spaces: neither is a token, so even the
      // POST must carry no Authorization header.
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
  // Calls reach_whip directly to set a limit of 500 ms, which test_reach has no parameter for.
  auto got = async::block_on(runtime_.executor(), reach_whip(d, 500ms));
  ASSERT_TRUE(got);
  // The outer value only says that the task finished; the time-out is the inner error.
  ASSERT_FALSE(*got);
  EXPECT_EQ(format_link_error(got->error()), "127.0.0.1 took too long to answer.");
}

}  // namespace
}  // namespace corvalith::golive
