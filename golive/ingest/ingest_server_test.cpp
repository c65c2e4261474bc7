/*
 * Runs the real accept loop on loopback sockets and judges it from outside: by the answers
 * publishers get, the state of the two hubs and the captured log lines. The fixture binds a port
 * the system chooses, moves the server into a spawned loop and keeps the stop sender. Tests then
 * drive client coroutines one at a time with `run`, while the loop and its connections work on the
 * same runtime. Since the server reacts in its own time, checks of what it does after an answer
 * poll or sleep first.
 */
#include "golive/ingest/ingest_server.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "golive/push/test_publisher.hpp"
#include "golive/testing/flv_file.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

const std::vector<testing::FileTag>& clip() {
  // Built once per process and shared by the tests, since making the clip is the slow part.
  static const auto tags = testing::read_flv_tags(testing::make_test_clip({.seconds = 1}));
  return tags;
}

// An ingest with the routes k → main and kv → vertical, served on a runtime of its own.
class Ingest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bound = bind_ingest_server(runtime_.executor(), 0, "k", main_);
    ASSERT_TRUE(bound);
    // Routes and port have to be settled here, as the server is moved into the loop below and
    // can't be reached afterwards.
    add_ingest_route(*bound, "kv", vertical_);
    url_ = ingest_rtmp_url(bound->listener);
    port_ = *bound->listener.port();
    auto [tx, rx] = async::watch(false);
    stop_ = std::move(tx);
    // The limits are copied into the loop at this point, so a test that needs others must set them
    // before SetUp runs.
    async::spawn(runtime_.executor(), "ingest under test", ingest_accept_loop(std::move(*bound), std::move(rx), limits_));
  }
  void TearDown() override { stop_.send(true); }

  template <typename T>
  T run(async::Task<T> task) {
    // T is often an expected itself, so a refused publisher comes back as a value for the test to
    // check, not as a failure here.
    auto got = async::block_on(runtime_.executor(), std::move(task));
    EXPECT_TRUE(got);
    return std::move(*got);
  }

  RtmpTarget target(std::string app = "live") {
    return *parse_rtmp_server_url("rtmp://127.0.0.1:" + std::to_string(port_) + "/" + app);
  }

  // The strings are taken by value so that they live in the coroutine's frame across its
  // suspensions.
  async::Task<std::expected<PushConnection, std::string>> publish(std::string key, std::string app = "live") {
    co_return co_await testing::publish_to(target(std::move(app)), std::move(key));
  }

  // Short enough to wait out, and with publish and read unequal, so that "500ms" or "600ms" in a
  // log line tells which limit ended the connection.
  IngestLimits limits_{.handshake = 400ms, .read = 600ms, .publish = 500ms, .write = 1000ms};
  async::Runtime runtime_{{.workers = 2}};
  std::shared_ptr<MediaHub> main_ = new_media_hub();
  std::shared_ptr<MediaHub> vertical_ = new_media_hub();
  async::WatchSender<bool> stop_;
  std::string url_;
  std::uint16_t port_ = 0;
};

TEST_F(Ingest, APublisherFeedsItsKeysHub) {
  ASSERT_FALSE(clip().empty());
  EXPECT_EQ(url_, "rtmp://127.0.0.1:" + std::to_string(port_) + "/live");
  // Subscribed before the publisher connects, so the ring misses nothing and its count can be
  // compared with the clip's.
  auto sub = subscribe_hub(*main_);
  auto c = run(publish("k"));
  ASSERT_TRUE(c) << c.error();
  // Checked without polling: the hub's stream must have begun by the time the publisher has its
  // answer.
  EXPECT_EQ(main_->stream_state().get(), (StreamState{1, true}));
  for (const auto& t : clip()) {
    // Type 18 is FLV script data, not sound or picture. The clip holds one such tag, hence the
    // `size() - 1` below.
    if (t.type == 18) continue;
    ASSERT_TRUE(run(testing::send_tag(*c, t.type, t.timestamp, t.body)));
  }
  // The last tag is in the hub once the figures show it.
  for (int i = 0; i < 200 && sub.ring.pending() < clip().size() - 1; ++i) std::this_thread::sleep_for(10ms);
  // The wait above ends at this count or beyond it, so the exact comparison also catches a tag
  // pushed twice.
  EXPECT_EQ(sub.ring.pending(), clip().size() - 1) << "every audio and video tag";
  // A subscriber that joins now must still be handed both codec headers, without which it couldn't
  // decode what follows.
  EXPECT_TRUE(subscribe_hub(*main_).video_header);
  EXPECT_TRUE(subscribe_hub(*main_).audio_header);
  EXPECT_EQ(hub_stream_stats(*main_).width, 640U);
  EXPECT_FALSE(vertical_->stream_state().get().active);
}

TEST_F(Ingest, RefusesWrongAppsWrongKeysAndASecondPublisher) {
  base::testing::LogCapture log("corvalith::golive::ingest");
  // Differs from "live" by case alone: application names are matched exactly.
  auto wrong_app = run(publish("k", "Live"));
  ASSERT_FALSE(wrong_app);
  EXPECT_EQ(wrong_app.error(), "connect refused: Unknown application");
  // "kx" has the length of "kv" and differs in its last byte, "k " would pass as "k" if keys were
  // trimmed, and the empty key matches no route.
  for (const char* key : {"kx", "k ", ""}) {
    auto wrong = run(publish(key));
    ASSERT_FALSE(wrong) << key;
    EXPECT_EQ(wrong.error(), "publish refused: NetStream.Publish.BadName") << key;
  }
  // One line for each of the three keys; the wrong application isn't counted as a wrong key.
  EXPECT_EQ(log.count("warning golive ingest: refused a publisher with the wrong stream key"), 3U);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("kx"), std::string::npos) << "keys never reach the log";

  auto first = run(publish("kv"));
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(vertical_->stream_state().get().active) << "kv feeds the vertical hub";
  auto second = run(publish("kv"));
  ASSERT_FALSE(second);
  EXPECT_TRUE(vertical_->stream_state().get().active) << "the first publisher goes on";
  first->stream.reset();  // it drops off without saying goodbye
  // Starts as an error so that the loop runs. The server learns of the dropped socket in its own
  // time, so early tries may still find the route busy.
  std::expected<PushConnection, std::string> again = std::unexpected(std::string());
  for (int i = 0; i < 50 && !again; ++i) {
    again = run(publish("kv"));
    if (!again) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(again) << "the key is free once the connection ended";
  // Two streams began on this hub, the first publisher's and this one; the refused attempts in
  // between must not have started any.
  EXPECT_EQ(vertical_->stream_state().get().generation, 2U);
}

TEST_F(Ingest, SilentOrForeignPeersAreDroppedWithTheReason) {
  base::testing::LogCapture log("corvalith::golive::ingest");
  // Ends with true only once the server closes the connection, and false when it couldn't connect.
  // The lambda has to outlive the task, which reads `this` through it; `run` blocks, so it does.
  auto raw = [this](Bytes send) -> async::Task<bool> {
    auto s = co_await connect_tcp("127.0.0.1", port_, {});
    if (!s) co_return false;
    if (!send.empty()) (void)co_await write_all(**s, send);
    std::array<std::uint8_t, 4096> b{};
    for (;;) {
      auto n = co_await (*s)->read_some(b);
      if (!n || *n == 0) co_return true;  // the server ended it
    }
  };
  EXPECT_TRUE(run(raw(Bytes{})));
  // Five bytes are far short of a handshake, so the expected reason shows they were turned down
  // for their content and not by the time limit.
  EXPECT_TRUE(run(raw(Bytes{'G', 'E', 'T', ' ', '/'})));
  // Completes the handshake and then says nothing, which leaves the publish limit (500 ms) to fire
  // before the read limit (600 ms).
  auto quiet = [this]() -> async::Task<bool> {
    auto s = co_await connect_rtmp_server(target());
    if (!s) co_return false;
    auto shake = co_await rtmp_handshake(**s, rtmp::HandshakeRole::Client);
    if (!shake) co_return false;
    std::array<std::uint8_t, 4096> b{};
    for (;;) {
      auto n = co_await (*s)->read_some(b);
      if (!n || *n == 0) co_return true;
    }
  };
  EXPECT_TRUE(run(quiet()));
  // `idle` keeps the socket open through the sleep; closing it would end the connection for
  // another reason than silence.
  auto idle = run(publish("k"));
  ASSERT_TRUE(idle);
  std::this_thread::sleep_for(limits_.read + 300ms);
  EXPECT_FALSE(main_->stream_state().get().active) << "a publisher silent past the read limit is dropped";
  for (int i = 0; i < 50 && log.count("a connection ended") < 4; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(log.contains("info golive ingest: a connection ended error=handshake took too long"));
  EXPECT_TRUE(log.contains("info golive ingest: a connection ended error=handshake: the other side doesn't speak RTMP"));
  EXPECT_TRUE(log.contains("info golive ingest: a connection ended error=didn't publish within 500ms"));
  EXPECT_TRUE(log.contains("info golive ingest: a connection ended error=no data for 600ms"));
}

TEST_F(Ingest, TheConnectionLimitIsFourPerRoute) {
  base::testing::LogCapture log("corvalith::golive::ingest");
  // Opens connections that never send a byte, each taking a permit until its handshake limit ends
  // it.
  auto hold = [this](int n) -> async::Task<std::vector<std::unique_ptr<ByteStream>>> {
    std::vector<std::unique_ptr<ByteStream>> held;
    for (int i = 0; i < n; ++i) {
      auto s = co_await connect_tcp("127.0.0.1", port_, {});
      if (s) held.push_back(std::move(*s));
    }
    co_return held;
  };
  auto held = run(hold(9));
  // The ninth counts as connected too: the system completes the TCP connection before the server
  // accepts and refuses it.
  ASSERT_EQ(held.size(), 9U);
  for (int i = 0; i < 100 && !log.contains("too many local connections"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(log.count("warning golive ingest: too many local connections, refused one"), 1U) << "8 permits, the 9th refused";
  held.clear();
  std::this_thread::sleep_for(limits_.handshake + 200ms);  // the held ones end with their handshake limit
  auto c = run(publish("k"));
  EXPECT_TRUE(c) << "a freed permit serves the next connection";
}

// The refused late publisher may take longer than the short read limit to give
// up; the running publisher must not be dropped for that quiet.
class IngestStopping : public Ingest {
 protected:
  // Set in the constructor because SetUp hands the limits to the accept loop.
  IngestStopping() { limits_.read = 5s; }
};

TEST_F(IngestStopping, StoppingEndsAcceptingWhileAPublisherGoesOn) {
  auto c = run(publish("k"));
  ASSERT_TRUE(c);
  stop_.send(true);
  std::this_thread::sleep_for(50ms);
  // Uses the other key, whose route is free, so the failure comes from the stop and not from a
  // busy route.
  auto late = run(publish("kv"));
  EXPECT_FALSE(late);
  ASSERT_FALSE(clip().empty());
  EXPECT_TRUE(run(testing::send_tag(*c, clip()[1].type, 0, clip()[1].body)));
  EXPECT_TRUE(main_->stream_state().get().active);
}

}  // namespace
}  // namespace corvalith::golive
