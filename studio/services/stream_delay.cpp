/*
 * Holds packets in a queue stamped with their arrival and lets the due ones go from inside push,
 * so no timer or thread is involved and nothing leaves between pushes. Each push takes the packet
 * in, forwards what is due, trims to the memory cap and then reports the bytes held. When a trim
 * leaves no keyframe, push takes in only codec set-up data until the next keyframe.
 */
#include "studio/services/stream_delay.hpp"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "studio/services/sequence_header.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::uint64_t kMiB = 1'048'576;

std::atomic<std::uint64_t> g_cap_mb{256};

}  // namespace

void set_stream_delay_cap_mb(std::uint64_t mb) { g_cap_mb.store(std::clamp<std::uint64_t>(mb, 16, 4096)); }
std::uint64_t stream_delay_cap_mb() { return g_cap_mb.load(); }

// The cap is read once here; a later change doesn't reach this delay.
StreamDelay::StreamDelay(std::chrono::seconds delay, DelayDelivery delivery,
                         std::function<DelayClock::time_point()> now)
    : delay_(delay), delivery_(std::move(delivery)), now_(std::move(now)), limit_bytes_(stream_delay_cap_mb() * kMiB) {}

void StreamDelay::push(ziroraraz::StreamTag packet) {
  // Without a delay the packet bypasses the queue, the keyframe note and the byte report.
  if (delay_.count() == 0) {
    delivery_.forward(std::move(packet));
    return;
  }
  const bool keyframe = is_video_keyframe(packet);
  if (waiting_for_keyframe_) {
    if (keyframe) {
      waiting_for_keyframe_ = false;
    } else if (!is_sequence_header(packet)) {
      return;
    }
  }
  if (keyframe && delivery_.note_keyframe) delivery_.note_keyframe();
  held_bytes_ += packet.data.size();
  held_.push_back({now_(), std::move(packet)});
  while (!held_.empty() && now_() - held_.front().arrived >= delay_) {
    auto front = std::move(held_.front());
    held_.pop_front();
    held_bytes_ -= front.packet.data.size();
    delivery_.forward(std::move(front.packet));
  }
  // Runs after the release, so packets already due are forwarded and not dropped for the cap.
  trim();
  if (delivery_.held_bytes) delivery_.held_bytes(held_bytes_);
}

// Drops from the front up to the next keyframe, then checks the cap again. With a 16 MiB cap and 2
// MiB groups, a set-up packet plus 8 groups is over by the set-up bytes, so the oldest group goes
// and 7 stay.
void StreamDelay::trim() {
  while (held_bytes_ > limit_bytes_ && !held_.empty()) {
    std::vector<HeldPacket> kept;
    bool dropped = false;
    while (!held_.empty()) {
      if (dropped && is_video_keyframe(held_.front().packet)) break;
      auto front = std::move(held_.front());
      held_.pop_front();
      if (is_sequence_header(front.packet)) {
        kept.push_back(std::move(front));
      } else {
        held_bytes_ -= front.packet.data.size();
        dropped = true;
      }
    }
    // Put back in reverse, so the set-up packets keep their order ahead of the media.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) held_.push_front(std::move(*it));
    // Only set-up data is left, which is never dropped; without this return the loop wouldn't end.
    if (!dropped) return;
    if (std::ranges::none_of(held_, [](const HeldPacket& h) { return is_video_keyframe(h.packet); })) {
      waiting_for_keyframe_ = true;
    }
    if (!warned_) {
      warned_ = true;
      base::log_warn(kTarget, "the stream delay's memory is full: the oldest seconds are dropped cap_mb={}",
                     limit_bytes_ / kMiB);
    }
  }
}

std::deque<HeldPacket> StreamDelay::take_held() {
  held_bytes_ = 0;
  if (delivery_.held_bytes) delivery_.held_bytes(0);
  return std::exchange(held_, {});
}

}  // namespace corvalith::studio
