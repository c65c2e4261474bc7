/*
 * Routes encoder packets into a hub by tag type, dropping other types silently; the sink shares
 * ownership of the hub, which therefore lives at least as long.
 */
#include "golive/hub/packet_sink.hpp"

#include "golive/flv/flv_tag_bytes.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::golive {

PacketSink hub_packet_sink(std::shared_ptr<MediaHub> hub) {
  return [hub = std::move(hub)](const EncodedPacket& packet) {
    if (packet.tag_type == kFlvVideoTag) {
      hub_push_video_tag(*hub, packet.timestamp_ms, share_bytes(packet.data));
    } else if (packet.tag_type == kFlvAudioTag) {
      hub_push_audio_tag(*hub, packet.timestamp_ms, share_bytes(packet.data));
    }
  };
}

}  // namespace corvalith::golive
