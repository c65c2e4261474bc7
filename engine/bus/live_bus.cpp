#include "engine/bus/live_bus.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include "base/async/broadcast.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

namespace {

struct Ring {
  std::deque<std::pair<std::uint64_t, FrameText>> frames;
  std::uint64_t highest_dropped_seq = 0;
};

}  // namespace

struct LiveBus::Channels {
  async::Broadcast<std::string> live{kLiveBusCapacity};
  async::Broadcast<OverlayFrame> overlay{kOverlayBusCapacity};
  LockedValue<Ring> ring;
};

LiveBus::LiveBus() : channels_(std::make_unique<Channels>()) {}

LiveBus::~LiveBus() = default;

void LiveBus::push_live_frame(std::uint64_t seq, FrameText frame) {
  FrameText dropped;  // released after the lock
  channels_->ring.update([&](Ring& r) {
    r.frames.emplace_back(seq, frame);
    while (r.frames.size() > kReplayRingSize) {
      r.highest_dropped_seq = std::max(r.highest_dropped_seq, r.frames.front().first);
      dropped = std::move(r.frames.front().second);
      r.frames.pop_front();
    }
  });
  // The ring first: a client that subscribes and then asks for a replay sees this
  // frame at least once.
  publish_live(std::move(frame));
}

ReplaySince LiveBus::frames_since(std::uint64_t since) const {
  return channels_->ring.read([&](const Ring& r) {
    ReplaySince out;
    // Two tasks can take numbers in one order and push in the other, so every entry
    // is looked at.
    for (const auto& [seq, frame] : r.frames) {
      if (seq > since) out.frames.push_back(frame);
    }
    out.gap = since < r.highest_dropped_seq;
    return out;
  });
}

void LiveBus::publish_live(FrameText frame) { (void)channels_->live.send(std::move(frame)); }

LiveReceiver LiveBus::subscribe_live() { return channels_->live.subscribe(); }

void LiveBus::send_overlay(OverlayFrame message) { (void)channels_->overlay.send(std::move(message)); }

OverlayReceiver LiveBus::subscribe_overlay() { return channels_->overlay.subscribe(); }

void LiveBus::close() {
  channels_->live.close();
  channels_->overlay.close();
}

std::size_t LiveBus::ring_size() const {
  return channels_->ring.read([](const Ring& r) { return r.frames.size(); });
}

std::uint64_t LiveBus::highest_dropped_seq() const {
  return channels_->ring.read([](const Ring& r) { return r.highest_dropped_seq; });
}

}  // namespace corvalith::engine
