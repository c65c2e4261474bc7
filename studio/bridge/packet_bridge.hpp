// The last step of a Studio stream's packets: each one into the stream's media
// hub. A delayed stream's hub begins its stream with the first packet the delay
// lets go, so its readers see the header before any tag; header changes made
// before that wait in the hand-over and are applied then, without a second
// header message.
//
//   auto handover = delayed_handover(header);       // or std::make_shared<HeaderHandover>()
//   deliver_to_hub(*hub, *stats, *handover, std::move(packet));
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "golive/flv/stream_metadata.hpp"
#include "golive/hub/media_hub.hpp"
#include "ziroraraz/encode/stream_tag.hpp"

namespace corvalith::studio {

// What the packet path of one output counts; read without a lock.
struct OutputStats {
  std::atomic<std::uint64_t> bytes{0};        // handed on to the hub
  std::atomic<std::uint64_t> delay_bytes{0};  // held back by the stream delay now
};

using HeaderChange = std::function<void(golive::StreamMetadata&)>;

struct HeaderHandover {
  std::mutex lock;  // guards queued_changes and started
  std::vector<HeaderChange> queued_changes;
  std::mutex first_packet_action_lock;
  // Begins the hub's stream with its header; present until the first packet.
  std::function<void(golive::MediaHub&)> first_packet_action;
  bool started = false;
};

// The hand-over of a delayed stream: its hub's stream begins with `header` at the first packet.
[[nodiscard]] std::shared_ptr<HeaderHandover> delayed_handover(golive::StreamMetadata header);

void deliver_to_hub(golive::MediaHub& hub, OutputStats& stats, HeaderHandover& handover, ziroraraz::StreamTag packet);

// Queued while the hub hasn't begun the stream yet; otherwise the hub's header
// record changes at once. Neither sends a header message.
void change_stream_header(HeaderHandover& handover, golive::MediaHub& hub, HeaderChange change);

}  // namespace corvalith::studio
