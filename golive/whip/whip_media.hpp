// The media half of a WHIP session: datagrams between the media socket and
// the WebRTC session, its timers, the hub's tags as H.264 or HEVC access units
// (90 kHz) and as Opus made from the AAC sound (48 kHz), an optional lower
// simulcast layer, and the destination's status and statistics.
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/status_updates.hpp"
#include "golive/webrtc/webrtc_session.hpp"

namespace corvalith::golive {

inline constexpr auto kWhipConnectLimit = std::chrono::seconds(15);
inline constexpr auto kWhipDisconnectLimit = std::chrono::seconds(10);
inline constexpr std::uint32_t kWhipSoundKbps = 128;

struct WhipMedia {
  SocketAddress local;
  WebRtcSession& session;
  UdpSocket& socket;
  MediaHub& hub;
  StatusWriter& status;
  std::string host;
  MediaHub* lower = nullptr;  // only when the server kept the simulcast layers
  std::uint64_t generation = 0;
  std::string video_mid;
  std::string audio_mid;
};

// Ends when the stream ends (or at once when the hub carries another
// generation or none), or with TimedOut, Broken or Refused.
async::Task<DirectOutcome> run_whip_media(WhipMedia media);

}  // namespace corvalith::golive
