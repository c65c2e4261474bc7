#include "engine/bus/live_bus.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace corvalith::engine {

void LiveBus::push_live_frame(std::uint64_t seq, FrameText frame) {
  FrameText dropped;  // released after the lock
  {
    std::lock_guard lock(ring_mutex_);
    ring_.emplace_back(seq, frame);
    while (ring_.size() > kReplayRingSize) {
      highest_dropped_seq_ = std::max(highest_dropped_seq_, ring_.front().first);
      dropped = std::move(ring_.front().second);
      ring_.pop_front();
    }
  }
  // The ring first: a client that subscribes and then asks for a replay sees this
  // frame at least once.
  publish_live(std::move(frame));
}

ReplaySince LiveBus::frames_since(std::uint64_t since) const {
  ReplaySince out;
  std::lock_guard lock(ring_mutex_);
  // Two tasks can take numbers in one order and push in the other, so every entry
  // is looked at.
  for (const auto& [seq, frame] : ring_) {
    if (seq > since) out.frames.push_back(frame);
  }
  out.gap = since < highest_dropped_seq_;
  return out;
}

std::size_t LiveBus::ring_size() const {
  std::lock_guard lock(ring_mutex_);
  return ring_.size();
}

std::uint64_t LiveBus::highest_dropped_seq() const {
  std::lock_guard lock(ring_mutex_);
  return highest_dropped_seq_;
}

void publish_notice(Engine& engine, Notice notice) { engine.bus().publish_live(build_notice_frame(notice)); }

}  // namespace corvalith::engine
