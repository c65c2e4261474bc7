// A delayed push on its own runtime: its end returns while the delay still holds
// packets, and the hub's stream ends only after the last of them; a cut tail ends
// it at once. While the tail waits, the statistics tell what it holds.
#include "studio/outputs/own_push.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "golive/testing/hub_waiting.hpp"
#include "studio/services/delay_drain.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 60s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::unique_ptr<OwnPush> delayed_push(std::uint32_t delay_s) {
  // Nothing listens there: the hub is what the test reads.
  auto push = start_own_push({.server = "rtmp://127.0.0.1:1/live", .key = "k", .reconnect = false, .delay_s = delay_s},
                             {.width = 320, .height = 180});
  EXPECT_TRUE(push) << (push ? "" : push.error());
  return push ? std::move(*push) : nullptr;
}

void feed(OwnPush& push, int packets) {
  auto sink = push.sink();
  sink({0, 0, {0x17, 0x00, 0, 0, 0}});
  for (int k = 0; k < packets; ++k) {
    sink({0, static_cast<std::uint32_t>(k * 33), {static_cast<std::uint8_t>(k == 0 ? 0x17 : 0x27), 0x01, 0, 0, 0}});
    sink({1, static_cast<std::uint32_t>(k * 33), {0xAF, 0x01, 0x21}});
  }
}

TEST(OwnPush, EndingWhileTheDelayHoldsPacketsEndsTheHubAfterTheLastOne) {
  auto push = delayed_push(1);
  ASSERT_TRUE(push);
  auto hub = push->hub();
  auto reader = golive::subscribe_hub(*hub);
  const auto keyframes = hub->keyframes().get();
  feed(*push, 10);
  EXPECT_EQ(hub->keyframes().get(), keyframes + 1) << "the hub hears of the keyframe as it comes in";
  EXPECT_EQ(push->state().delay_bytes, 5U + 10 * 5 + 10 * 3);
  EXPECT_EQ(golive::testing::waiting_messages(reader), "") << "nothing goes out before its second";

  push.reset();
  ASSERT_TRUE(wait_until([&] { return golive::testing::stream_ended(reader); }))
      << "the hub's stream ends after the tail";
  EXPECT_TRUE(wait_until([&] { return hub.use_count() == 1; })) << "the push's end lets go of the hub";
  EXPECT_EQ(
      golive::testing::waiting_messages(reader), "MV" +
                                                     [] {
                                                       std::string s;
                                                       for (int k = 0; k < 10; ++k) s += "VA";
                                                       return s;
                                                     }() +
                                                     "E")
      << "every held packet went out before the end";
}

TEST(OwnPush, ACutTailEndsTheHubsStreamWithoutSendingIt) {
  auto push = delayed_push(3600);
  ASSERT_TRUE(push);
  std::weak_ptr<golive::MediaHub> hub = push->hub();
  auto reader = golive::subscribe_hub(*push->hub());
  feed(*push, 3);
  push.reset();  // returns at once: the tail is due in an hour
  EXPECT_FALSE(golive::testing::stream_ended(reader));
  // The stopped stream's statistics: an hour to go, and every byte still held.
  const auto draining = draining_delay_status();
  ASSERT_TRUE(draining);
  EXPECT_GT(draining->seconds, 3500.0);
  EXPECT_DOUBLE_EQ(draining->megabytes, (5 + 3 * 5 + 3 * 3) / 1e6);
  cut_draining_delays();
  ASSERT_TRUE(wait_until([&] { return golive::testing::stream_ended(reader); }));
  EXPECT_EQ(golive::testing::waiting_messages(reader), "E");
  EXPECT_TRUE(wait_until([&] { return hub.expired(); })) << "the push's end lets go of the hub";
  EXPECT_TRUE(wait_until([] { return !draining_delay_status(); })) << "a cut tail is no longer draining";
}

}  // namespace
}  // namespace corvalith::studio
