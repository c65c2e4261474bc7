#include "studio/services/delay_drain.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "golive/testing/hub_waiting.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

struct Delivered {
  std::mutex lock;
  std::vector<std::pair<std::uint32_t, DelayClock::time_point>> packets;  // timestamp, when it went on
  std::vector<std::uint64_t> held;

  TailDelivery delivery() {
    return {.deliver =
                [this](ziroraraz::StreamTag p) {
                  std::lock_guard g(lock);
                  packets.emplace_back(p.timestamp_ms, DelayClock::now());
                },
            .held_bytes =
                [this](std::uint64_t b) {
                  std::lock_guard g(lock);
                  held.push_back(b);
                }};
  }
};

HeldPacket held_at(DelayClock::time_point arrived, std::uint32_t ts, std::size_t bytes) {
  return {arrived, {0, ts, std::vector<std::uint8_t>(bytes, 0x27)}};
}

TEST(DelayDrain, TheTailGoesOutInOrderAtItsDueTimesAndThenStopsHolding) {
  Delivered out;
  auto state = std::make_shared<DelayDrain>();
  const auto now = DelayClock::now();
  std::deque<HeldPacket> held;
  held.push_back(held_at(now - 5s, 1, 100));  // long due: at once
  held.push_back(held_at(now - 1s, 2, 20));
  held.push_back(held_at(now, 3, 3));  // due one second from now
  finish_delay_tail(std::move(held), 1s, out.delivery(), state);
  wait_until_drained(*state);

  std::lock_guard g(out.lock);
  ASSERT_EQ(out.packets.size(), 3U);
  EXPECT_EQ(out.packets[0].first, 1U);
  EXPECT_EQ(out.packets[1].first, 2U);
  EXPECT_EQ(out.packets[2].first, 3U);
  EXPECT_GE(out.packets[2].second, now + 1s) << "a packet goes out no sooner than its arrival plus the delay";
  EXPECT_EQ(out.held, (std::vector<std::uint64_t>{123, 23, 3, 0})) << "the held bytes count down to none";
  EXPECT_EQ(state->due_last, now + 1s);
}

TEST(DelayDrain, ACutTailDropsWhatItHoldsAndNothingHeldDrainsNothing) {
  Delivered out;
  auto state = std::make_shared<DelayDrain>();
  std::deque<HeldPacket> held;
  held.push_back(held_at(DelayClock::now(), 1, 10));
  finish_delay_tail(std::move(held), 3600s, out.delivery(), state);
  {
    std::lock_guard g(state->lock);
    EXPECT_TRUE(state->draining);
  }
  cut_draining_delays();
  wait_until_drained(*state);
  {
    std::lock_guard g(out.lock);
    EXPECT_TRUE(out.packets.empty());
  }
  EXPECT_EQ(state->held_bytes, 10U) << "what a stopped tail dropped isn't counted down";

  // A tail whose stream was cut before its end sends nothing and holds nothing.
  std::deque<HeldPacket> late;
  late.push_back(held_at(DelayClock::now(), 2, 10));
  finish_delay_tail(std::move(late), 1s, out.delivery(), state);
  Delivered none;
  auto empty = std::make_shared<DelayDrain>();
  finish_delay_tail({}, 1s, none.delivery(), empty);
  std::lock_guard g(out.lock);
  EXPECT_TRUE(out.packets.empty());
  EXPECT_FALSE(state->draining);
  EXPECT_FALSE(empty->draining);
  EXPECT_EQ(out.held.back(), 0U);
  EXPECT_EQ(none.held, std::vector<std::uint64_t>{0});
}

// What the Studio's statistics show while a stopped stream's delay still sends.
TEST(DelayDrain, ATailStillSendingTellsTheTimeToItsLastPacketAndWhatItHolds) {
  EXPECT_EQ(draining_delay_status(), std::nullopt) << "no tail is being sent";
  Delivered out;
  auto state = std::make_shared<DelayDrain>();
  const auto now = DelayClock::now();
  std::deque<HeldPacket> held;
  held.push_back(held_at(now - 3601s, 1, 1'500'000));  // due at once
  held.push_back(held_at(now, 2, 500'000));            // due an hour from now
  finish_delay_tail(std::move(held), 3600s, out.delivery(), state);

  // Once the first packet went out, half a megabyte waits for the last.
  std::optional<DrainingDelay> seen;
  for (int i = 0; i < 400; ++i) {
    seen = draining_delay_status();
    if (seen && seen->megabytes < 1.0) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(seen);
  EXPECT_DOUBLE_EQ(seen->megabytes, 0.5);
  EXPECT_GT(seen->seconds, 3500.0);
  EXPECT_LE(seen->seconds, 3600.0);

  cut_draining_delays();
  wait_until_drained(*state);
  EXPECT_EQ(draining_delay_status(), std::nullopt) << "a tail that ended holds nothing";
}

// The end of a delayed output waits for its tail: every packet goes out while the
// hub's stream still runs, the stream ends after the last one, and the end signal
// is raised only after that.
TEST(DelayDrain, TheOutputsEndWaitsForItsTailThenEndsTheHubThenRaisesItsSignal) {
  auto hub = golive::new_media_hub();
  golive::hub_begin_stream(*hub);
  auto reader = golive::subscribe_hub(*hub);
  auto [signal, watcher] = async::watch(false);
  std::mutex lock;
  std::vector<std::string> seen;  // each delivery with what had ended by then
  TailDelivery delivery{.deliver =
                            [&](ziroraraz::StreamTag p) {
                              std::lock_guard g(lock);
                              seen.push_back(std::to_string(p.timestamp_ms) +
                                             (golive::testing::stream_ended(reader) ? " after the end" : ""));
                            },
                        .held_bytes = {}};
  auto drain = std::make_shared<DelayDrain>();
  const auto now = DelayClock::now();
  std::deque<HeldPacket> held;
  held.push_back(held_at(now - 2s, 1, 4));
  held.push_back(held_at(now - 1500ms, 2, 4));
  held.push_back(held_at(now - 200ms, 3, 4));  // due 800 ms from now
  finish_delay_tail(std::move(held), 1s, std::move(delivery), drain);
  std::weak_ptr<golive::MediaHub> hub_left = hub;
  start_delay_end({.hub = std::move(hub), .end_signal = std::move(signal)}, drain);

  for (int i = 0; i < 3000 && !watcher.get(); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(watcher.get()) << "the signal is raised in the end";
  EXPECT_TRUE(golive::testing::stream_ended(reader)) << "the hub's stream ended before the signal";
  EXPECT_EQ(golive::testing::waiting_messages(reader), "E");
  EXPECT_TRUE(hub_left.expired()) << "the end let the hub go";
  std::lock_guard g(lock);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace corvalith::studio
