// The delay of a stream output: every encoded packet held for whole seconds
// before it goes on to the output's hub, with a memory cap past which the oldest
// seconds are dropped, cut at a video keyframe, the codec configuration kept.
// The output's packet path calls it from one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include "ziroraraz/encode/stream_tag.hpp"

namespace corvalith::studio {

using DelayClock = std::chrono::steady_clock;

// How packets leave the delay: the output's hub and its shared delivery state.
struct DelayDelivery {
  std::function<void(ziroraraz::StreamTag)> forward;
  std::function<void()> note_keyframe;            // a keyframe came in, before it is delayed
  std::function<void(std::uint64_t)> held_bytes;  // what the delay holds now
};

struct HeldPacket {
  DelayClock::time_point arrived;
  ziroraraz::StreamTag packet;
};

// The cap of delays made from now on ("delay_max_mb": 16 to 4096, 256 until set).
void set_stream_delay_cap_mb(std::uint64_t mb);
[[nodiscard]] std::uint64_t stream_delay_cap_mb();

class StreamDelay {
 public:
  StreamDelay(std::chrono::seconds delay, DelayDelivery delivery,
              std::function<DelayClock::time_point()> now = DelayClock::now);

  void push(ziroraraz::StreamTag packet);
  // What is still held, oldest first, for the drain that sends it at its due times.
  [[nodiscard]] std::deque<HeldPacket> take_held();

  [[nodiscard]] std::uint64_t held_bytes() const { return held_bytes_; }
  [[nodiscard]] std::chrono::seconds delay() const { return delay_; }
  [[nodiscard]] bool waiting_for_keyframe() const { return waiting_for_keyframe_; }

 private:
  void trim();
  std::chrono::seconds delay_;
  DelayDelivery delivery_;
  std::function<DelayClock::time_point()> now_;
  std::deque<HeldPacket> held_;
  std::uint64_t held_bytes_ = 0;
  std::uint64_t limit_bytes_;
  bool waiting_for_keyframe_ = false;
  bool warned_ = false;
};

}  // namespace corvalith::studio
