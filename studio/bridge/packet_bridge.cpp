/*
 * Passes packets into a media hub, running a one-time start action before the first when the
 * hand-over holds one. Delivery and header changes both take the hand-over's lock, so a change is
 * either queued before the action runs or made on the hub after it. Both take
 * first_packet_action_lock second, and that order must stay the same to avoid a deadlock.
 */
#include "studio/bridge/packet_bridge.hpp"

#include <utility>

namespace corvalith::studio {

std::shared_ptr<HeaderHandover> delayed_handover(golive::StreamMetadata header) {
  auto handover = std::make_shared<HeaderHandover>();
  // The header is moved out of the capture, hence mutable; the action is good for one run only.
  handover->first_packet_action = [header = std::move(header)](golive::MediaHub& hub) mutable {
    golive::hub_begin_stream(hub);
    golive::hub_set_metadata(hub, std::move(header));
  };
  return handover;
}

void deliver_to_hub(golive::MediaHub& hub, OutputStats& stats, HeaderHandover& handover, ziroraraz::StreamTag packet) {
  {
    // Packets behind the first wait here until its header is in the hub.
    std::lock_guard lock(handover.lock);
    std::function<void(golive::MediaHub&)> action;
    {
      std::lock_guard take(handover.first_packet_action_lock);
      // Taking and clearing the action in one step means a second packet finds it empty.
      action = std::exchange(handover.first_packet_action, nullptr);
    }
    if (action) {
      action(hub);
      // The edits need the header record the action has just set, so they come after it, in the
      // order they were queued.
      for (auto& change : std::exchange(handover.queued_changes, {})) (void)golive::hub_edit_metadata(hub, change);
      handover.started = true;
    }
  }
  // The size is read before the next line moves the data away.
  stats.bytes.fetch_add(packet.data.size(), std::memory_order_relaxed);
  auto bytes = golive::share_bytes(std::move(packet.data));
  if (packet.kind == 1) {
    golive::hub_push_audio_tag(hub, packet.timestamp_ms, std::move(bytes));
  } else {
    golive::hub_push_video_tag(hub, packet.timestamp_ms, std::move(bytes));
  }
}

void change_stream_header(HeaderHandover& handover, golive::MediaHub& hub, HeaderChange change) {
  std::lock_guard lock(handover.lock);
  bool waiting = false;
  {
    std::lock_guard take(handover.first_packet_action_lock);
    waiting = static_cast<bool>(handover.first_packet_action);
  }
  if (waiting && !handover.started) {
    handover.queued_changes.push_back(std::move(change));
    return;
  }
  (void)golive::hub_edit_metadata(hub, change);
}

}  // namespace corvalith::studio
