// The engine's two buses and its replay ring. The live bus carries frames to the
// page, notifications and the remote tunnel; the overlay bus carries overlay
// frames to overlay pages. Frames that a reconnecting client must not miss (the
// audience events) are also kept, under a number from `live_seq`, in a ring of
// the latest 500, so the client gets exactly what it missed or learns that it
// missed more than the ring holds.
//
//   std::uint64_t seq = bus.take_seq();
//   bus.push_live_frame(seq, build_event_frame(seq, "event", payload));
//   ReplaySince missed = bus.frames_since(last_seen);   // missed.gap: resync
//
// The channels and the ring stay behind the bus: a file that subscribes includes
// "base/async/broadcast.hpp" for the receiver it is handed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bus/frames.hpp"

namespace corvalith::async {
template <typename T>
class BroadcastReceiver;
}

namespace corvalith::engine {

inline constexpr std::size_t kLiveBusCapacity = 1024;
inline constexpr std::size_t kOverlayBusCapacity = 1024;
inline constexpr std::size_t kReplayRingSize = 500;

struct ReplaySince {
  std::vector<FrameText> frames;  // oldest first, in push order
  bool gap = false;               // some frame above `since` may have left the ring
};

using LiveReceiver = async::BroadcastReceiver<std::string>;
using OverlayReceiver = async::BroadcastReceiver<OverlayFrame>;

class LiveBus {
 public:
  LiveBus();
  ~LiveBus();
  LiveBus(const LiveBus&) = delete;
  LiveBus& operator=(const LiveBus&) = delete;

  // The next number of the one counter shared by ring frames and overlay
  // frames; the first is 1.
  [[nodiscard]] std::uint64_t take_seq() { return live_seq_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The number handed out last (0 before any).
  [[nodiscard]] std::uint64_t current_seq() const { return live_seq_.load(std::memory_order_relaxed); }

  // Keeps (seq, frame) in the ring, then publishes the frame.
  void push_live_frame(std::uint64_t seq, FrameText frame);
  [[nodiscard]] ReplaySince frames_since(std::uint64_t since) const;

  // A frame nobody receives is dropped; these never fail.
  void publish_live(FrameText frame);
  [[nodiscard]] LiveReceiver subscribe_live();
  void send_overlay(OverlayFrame message);
  [[nodiscard]] OverlayReceiver subscribe_overlay();
  // At shut-down: both buses end, so that no task waits on them for ever.
  void close();

  [[nodiscard]] std::size_t ring_size() const;
  [[nodiscard]] std::uint64_t highest_dropped_seq() const;

 private:
  struct Channels;

  std::atomic<std::uint64_t> live_seq_{0};
  std::unique_ptr<Channels> channels_;
};

}  // namespace corvalith::engine
