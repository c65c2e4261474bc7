// Direct outputs on a stream output's hub: the refusals, one output per name,
// and a real srt-live-transmit receiving the clip the hub plays.
#include "studio/lifecycle/direct_outputs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "golive/testing/hub_player.hpp"
#include "golive/testing/peers.hpp"
#include "golive/testing/supervised.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/lifecycle/studio_output.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// A stream output without an engine: its push's hub is all a direct output reads.
StudioOutput stream_with_hub() {
  auto push = start_own_push({.server = "rtmp://127.0.0.1:1/live", .key = "k", .reconnect = false}, {});
  EXPECT_TRUE(push);
  return StudioOutput(nullptr, 0, std::move(*push));
}

template <class F>
bool wait_until(F done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(DirectOutputs, RefusalsLeaveNoOutput) {
  struct Case {
    bool streaming;
    std::string address;
    std::string error;
  };
  const Case cases[] = {
      {true, "rtmp://127.0.0.1/live", std::string(kDirectUrlRefused)},
      {true, "ftp://127.0.0.1:9000", std::string(kDirectUrlRefused)},
      {true, "http://example.com/whip", std::string(kDirectUrlRefused)},
      {false, "srt://127.0.0.1:9000", std::string(kDirectNeedsStream)},
      {true, "srt://127.0.0.1:9000?passphrase=short", "An SRT passphrase is 10 to 79 letters long."},
  };
  for (const auto& c : cases) {
    StudioOutput output = c.streaming ? stream_with_hub() : StudioOutput(nullptr, 0);
    auto opened = run_direct_output(output, "d", c.address, "", nullptr);
    ASSERT_FALSE(opened) << c.address;
    EXPECT_EQ(opened.error(), c.error) << c.address;
    EXPECT_FALSE(direct_output_state(output, "d")) << c.address;
  }
}

TEST(DirectOutputs, ANameHoldsOneOutputThatSendsTheStreamOverSrt) {
  const auto& clip = golive::testing::supervisor_clip();
  ASSERT_FALSE(clip.empty());
  store::testing::TempFolder dir;
  const auto got = dir.path() / "got.ts";
  const auto port = golive::testing::free_port(true);
  golive::testing::Peer listener({"sh", "-c", "exec srt-live-transmit -q 'srt://:" + std::to_string(port) +
                                                  "?mode=listener' file://con > '" + got.string() + "'"});
  StudioOutput output = stream_with_hub();
  EXPECT_FALSE(direct_output_state(output, "srt")) << "never opened";
  // The second, same name, replaces the first. The first calls a listener of its own:
  // one that took its call can still be busy with it while the second calls, on a
  // loaded machine.
  const auto first_port = golive::testing::free_port(true);
  golive::testing::Peer first_listener(
      {"sh", "-c", "exec srt-live-transmit -q 'srt://:" + std::to_string(first_port) + "?mode=listener' file://con > /dev/null"});
  ASSERT_TRUE(run_direct_output(output, "srt", "srt://127.0.0.1:" + std::to_string(first_port), "", nullptr));
  ASSERT_TRUE(run_direct_output(output, "srt", " srt://127.0.0.1:" + std::to_string(port) + "?latency=200 ", "",
                                nullptr));
  auto hub = output.stream_hub();
  golive::testing::begin_clip_stream(*hub, clip);
  // Played until the test is done with it: the output may go live late on a busy machine.
  auto player = std::make_optional<golive::testing::ClipPlayer>(hub, clip, 0);
  EXPECT_TRUE(wait_until(
      [&] {
        auto s = direct_output_state(output, "srt");
        return s && s->active && s->bytes > 0;
      },
      30s))
      << "the second output is live and sends: "
      << direct_output_state_json(direct_output_state(output, "srt").value_or(DirectOutputState{}));
  const auto json = direct_output_state_json(*direct_output_state(output, "srt"));
  EXPECT_EQ(json["active"], true);
  EXPECT_EQ(json["reconnecting"], false);
  EXPECT_EQ(json["frames"], 0U);
  EXPECT_EQ(json["delay_mb"], 0U);
  EXPECT_FALSE(json.contains("failed"));
  player.reset();

  remove_direct_output(output, "srt");
  EXPECT_FALSE(direct_output_state(output, "srt"));
  remove_direct_output(output, "srt");  // twice changes nothing
  const auto before = std::chrono::steady_clock::now();
  output.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 8s) << "the stop ends every direct task";
  listener.interrupt();
  first_listener.interrupt();
}

}  // namespace
}  // namespace corvalith::studio
