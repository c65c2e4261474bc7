// The quality switch's wait for its new encode's first key frame, on a real
// hub: what ends it, and a key frame that came before the wait began.
#include "engine/golive_tasks/changes/keyframe_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/async/runtime.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;

// AVC tags: a key frame, an inter frame, and the sequence header (a key frame by its first byte only).
const golive::Bytes kKeyframe{0x17, 0x01, 0, 0, 0};
const golive::Bytes kInterFrame{0x27, 0x01, 0, 0, 0};
const golive::Bytes kSequenceHeader{0x17, 0x00, 0, 0, 0};

void push(golive::MediaHub& hub, const golive::Bytes& tag) { golive::hub_push_video_tag(hub, 0, golive::share_bytes(tag)); }

TEST(KeyframeWait, EndsAsTheHubAndTheSwitchTellIt) {
  struct Case {
    const char* name;
    std::function<void(golive::MediaHub&, SignalCell& cancel, SignalCell& stop)> before;  // before the wait
    std::function<void(golive::MediaHub&, SignalCell& cancel, SignalCell& stop)> during;  // 100 ms into it
    KeyframeWait want;
  };
  const auto nothing = [](golive::MediaHub&, SignalCell&, SignalCell&) {};
  const Case cases[] = {
      {"a key frame arrives", nothing, [](auto& hub, auto&, auto&) { push(hub, kKeyframe); }, KeyframeWait::Keyframe},
      {"one came before the wait began", [](auto& hub, auto&, auto&) { push(hub, kKeyframe); }, nothing,
       KeyframeWait::Keyframe},
      {"only inter frames and headers", nothing,
       [](auto& hub, auto&, auto&) {
         push(hub, kSequenceHeader);
         push(hub, kInterFrame);
       },
       KeyframeWait::Timeout},
      {"the switch is cancelled", nothing, [](auto&, auto& cancel, auto&) { fire_signal(cancel); },
       KeyframeWait::Stopped},
      {"the stream is stopping", [](auto&, auto&, auto& stop) { fire_signal(stop); }, nothing, KeyframeWait::Stopped},
      {"the encode's stream ends", nothing, [](auto& hub, auto&, auto&) { golive::hub_end_stream(hub); },
       KeyframeWait::EncodeStopped},
  };
  async::Runtime runtime{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = golive::new_media_hub();
    golive::hub_begin_stream(*hub);
    SignalCell cancel = new_signal_cell();
    SignalCell stop = new_signal_cell();
    const std::uint64_t start = hub->keyframes().get();
    c.before(*hub, cancel, stop);
    std::jthread during([&] {
      std::this_thread::sleep_for(100ms);
      c.during(*hub, cancel, stop);
    });
    const auto began = std::chrono::steady_clock::now();
    auto got = async::block_on(runtime.executor(), wait_for_keyframe(hub, start, cancel, stop, 600ms));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.want);
    if (c.want != KeyframeWait::Timeout) {
      EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms) << "woken, not timed out";
    }
  }
}

}  // namespace
}  // namespace corvalith::engine
