/*
 * Moves one generation of the hub's stream into a sink as MPEG-TS. Each tag is muxed and appended
 * to a buffer, whole payloads are cut from it and sent, and the next message is taken only after
 * that send has finished, so a slow sink shows up as lag on the hub's ring. The status turns Live
 * before the first payload is sent.
 */
#include "golive/direct/ts_media.hpp"

#include <chrono>
#include <limits>
#include <utility>

namespace corvalith::golive {
namespace {

// Four payloads of 7 packets, 5,264 bytes. It is a reservation, not a limit: the buffer can grow
// past it.
constexpr std::size_t kTsBufferRoom = 28 * kTsPacket;

struct Window {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::uint64_t bytes = 0;
};

void publish_rate(StatusWriter& status, Window& window) {
  const auto now = std::chrono::steady_clock::now();
  if (now - window.start < std::chrono::seconds(1)) return;
  // For example, 750,000 bytes in the window are shown as 6,000 kb/s.
  const std::uint64_t bytes = window.bytes;
  // Bytes of the last window (about a second) as kb/s, not divided by its length.
  const auto kbps = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes * 8 / 1000, UINT32_MAX));
  status.modify([&](DestinationStatus& s) {
    s.kbps = kbps;
    s.sent_bytes += bytes;
  });
  window = Window{now, 0};
}

}  // namespace

async::Task<DirectOutcome> run_ts_media(MediaHub& hub, std::uint64_t generation, StatusWriter& status,
                                        TsPayloadSink send) {
  HubSubscription sub = subscribe_hub(hub);
  if (!sub.active || sub.generation != generation) co_return DirectEnded{};
  TsMuxer mux;
  // The stored headers prepare the muxer for joining a running stream; what it returns for them is
  // not sent.
  if (sub.video_header) (void)mux_video_tag(mux, 0, *sub.video_header);
  if (sub.audio_header) (void)mux_audio_tag(mux, 0, *sub.audio_header);
  update_destination_status(status, destination_state::Live{});
  Bytes pending;
  pending.reserve(kTsBufferRoom);
  Window window;
  for (;;) {
    auto next = sub.ring.recv();
    auto got = co_await std::move(next);
    if (!got) {
      if (const auto* lag = std::get_if<async::Lagged>(&got.error())) {
        const std::uint64_t n = lag->skipped;
        status.modify([n](DestinationStatus& s) {
          // Stops at the largest value instead of wrapping round to a small count.
          s.dropped = s.dropped > UINT64_MAX - n ? UINT64_MAX : s.dropped + n;
        });
        mux.started = false;  // the picture resumes at a keyframe, behind fresh tables
        continue;
      }
      co_return DirectEnded{};
    }
    const HubMessage& message = **got;
    if (std::holds_alternative<hub_message::End>(message)) co_return DirectEnded{};
    Bytes ts;
    if (const auto* v = std::get_if<hub_message::Video>(&message)) {
      if (v->tag) ts = mux_video_tag(mux, v->ts_ms, *v->tag);
    } else if (const auto* a = std::get_if<hub_message::Audio>(&message)) {
      if (a->tag) ts = mux_audio_tag(mux, a->ts_ms, *a->tag);
    }
    pending.insert(pending.end(), ts.begin(), ts.end());
    std::vector<Bytes> payloads = take_ts_payloads(pending);
    if (!payloads.empty()) {
      // Counted before the send, but a failed send returns ahead of publish_rate, so its bytes
      // never reach the status.
      window.bytes += payloads.size() * kTsPayload;
      auto sending = send(std::move(payloads));
      auto sent = co_await std::move(sending);
      if (!sent) co_return std::move(sent.error());
    }
    publish_rate(status, window);
  }
}

}  // namespace corvalith::golive
