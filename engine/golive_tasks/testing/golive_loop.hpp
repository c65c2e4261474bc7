// Tests only: going live end to end. The start-up opens the local ingest, an
// FFmpeg publishing into it stands for an external OBS, and FFmpeg receivers
// (on loopback, or on a far host of the test's own) stand for the servers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::engine::testing {

inline golive::DestinationConfig rtmp_destination(std::string id, std::uint16_t port,
                                                  const std::string& host = "127.0.0.1") {
  golive::DestinationConfig d;
  d.id = std::move(id);
  d.kind = golive::DestinationKind::Custom;
  d.name = "Receiver " + d.id;
  d.url = "rtmp://" + host + ":" + std::to_string(port) + "/live";
  d.enabled = true;
  return d;
}

// `ffmpeg -listen 1`: takes one publisher and writes what it gets to `out`.
// `wrap` runs it elsewhere (inside a far namespace: NetLab::in_far).
inline golive::testing::Peer rtmp_receiver(
    std::uint16_t port, const std::string& key, const std::filesystem::path& out, const std::string& host = "127.0.0.1",
    const std::function<std::vector<std::string>(std::vector<std::string>)>& wrap = {}) {
  // The key closes the path, so the receiver listens where a destination's URL and key meet.
  // Copying the codecs keeps the pushed streams from being encoded again, so `out` holds what was
  // really sent.
  std::vector<std::string> argv{
      "ffmpeg", "-hide_banner", "-loglevel",
      "error",  "-y",           "-listen",
      "1",      "-i",           "rtmp://" + host + ":" + std::to_string(port) + "/live/" + key,
      "-c",     "copy",         "-f",
      "flv",    out.string()};
  golive::testing::Peer p(wrap ? wrap(std::move(argv)) : std::move(argv));
  // A program in another namespace shows its own sockets under /proc/<pid>/net.
  const std::filesystem::path net =
      wrap ? std::filesystem::path("/proc") / std::to_string(p.pid()) / "net" : std::filesystem::path("/proc/net");
  // Returning before the socket listens would let a push started next be refused. A timeout is
  // recorded as a test failure, but the peer is still handed back.
  EXPECT_TRUE(golive::testing::wait_for_listen_socket(port, std::chrono::seconds(10), net));
  return p;
}

// An encoder publishing a live test picture and tone, as an external OBS would.
// `gop`: frames from one keyframe to the next, none in between.
inline golive::testing::Peer test_publisher(const std::string& address, const std::string& key,
                                            const std::string& gop = "30") {
  // `-re` paces the pictures in real time, as a live source does. Setting the longest and shortest
  // keyframe distance to the same `gop`, with scene cuts off, fixes the spacing: "30" at 30 frames
  // a second gives one keyframe each second, "60" one every two.
  return golive::testing::Peer({"ffmpeg",
                                "-hide_banner",
                                "-loglevel",
                                "error",
                                "-re",
                                "-f",
                                "lavfi",
                                "-i",
                                "testsrc=size=320x240:rate=30",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440:sample_rate=44100",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "ultrafast",
                                "-tune",
                                "zerolatency",
                                "-g",
                                gop,
                                "-keyint_min",
                                gop,
                                "-sc_threshold",
                                "0",
                                "-pix_fmt",
                                "yuv420p",
                                "-c:a",
                                "aac",
                                "-f",
                                "flv",
                                address + "/" + key});
}

// Compares only which state is held, not the values inside it.
template <class State>
bool is(const golive::DestinationStatus& s) {
  return std::holds_alternative<State>(s.state);
}

// The helpers share the fixture's engine: configure and set_key write its stored settings and
// secrets, start_golive brings up the ingest, and the waiting helpers poll the map of running
// destinations.
class GoLiveLoopTest : public EngineTest {
 protected:
  // GoogleTest calls this after a failed test too, so go-live is shut down before the fixture and
  // its engine are destroyed.
  void TearDown() override {
    EXPECT_EQ(golive_shutdown(*engine_, std::chrono::seconds(5)), 0u) << "every go-live task ended";
  }

  // Starts from the defaults each time, so nothing from an earlier call carries over. A failed
  // ASSERT leaves only this helper; the test itself goes on.
  void configure(std::vector<golive::DestinationConfig> destinations,
                 golive::Advanced advanced = golive::advanced_default(), bool protect = false) {
    golive::GoLiveConfig config = golive::go_live_config_default();
    config.destinations = std::move(destinations);
    config.advanced = std::move(advanced);
    config.protect = protect;
    ASSERT_TRUE(put_setting(engine_->store(), "golive", config));
  }
  void set_key(const std::string& id, const std::string& key) {
    ASSERT_TRUE(engine_->secrets().set("golive_dest_" + id, key));
  }

  // The caller gets its own copy of the status, usable after the map has been let go. None means
  // the id isn't registered as running, which differs from any state it could be in.
  std::optional<golive::DestinationStatus> status(const std::string& id) {
    return engine_->golive().running.update([&](auto& running) -> std::optional<golive::DestinationStatus> {
      auto it = running.find(id);
      if (it == running.end()) return std::nullopt;
      return it->second.status.get();
    });
  }
  // The condition is tested before the clock, so one that already holds succeeds without sleeping,
  // even with a limit of zero.
  template <class Ok>
  bool wait_until(Ok ok, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ok()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // An id not registered yet counts as "not there yet", so this may be called before the
  // destination appears. It suits states that outlast the 20 ms between polls.
  template <class State>
  bool wait_for(const std::string& id, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait_until(
        [&] {
          auto s = status(id);
          return s && is<State>(*s);
        },
        limit);
  }
  // Also true when nothing has started yet, so wait for a destination to run before using this to
  // see it end.
  bool none_running(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return wait_until([&] { return engine_->golive().running.read([](const auto& r) { return r.empty(); }); }, limit);
  }

  // Every frame sent so far.
  std::vector<std::string> drain(LiveReceiver& rx) {
    std::vector<std::string> out;
    for (;;) {
      // Each receive gets a fresh 100 ms, so the loop ends at the first quiet gap; frames that
      // keep arriving faster hold it here. The layers are tested from the outside in before the
      // frame is read.
      auto got = async::block_on(runtime_.executor(), async::with_timeout(rx.recv(), std::chrono::milliseconds(100)));
      if (!got || !*got || !**got) break;
      out.push_back(*(***got));
    }
    return out;
  }

  // The URL is asked for after the start-up has run, since that opens the ingest. On failure the
  // test is marked failed and gets an empty IngestUrl instead of reading a missing value.
  IngestUrl start_golive() {
    run(golive_startup(engine_, 0));
    auto url = run(golive_ingest_url(engine_));
    EXPECT_TRUE(url);
    return url ? *url : IngestUrl{};
  }
};

}  // namespace corvalith::engine::testing
