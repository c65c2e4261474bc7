// The SDP of a WHIP session: the offer of a send-only sender (one video line
// with H.264 and H.265, one audio line with Opus, each with its RTX payload
// type, one host candidate, bundled), and the answer read back and checked
// against it, with the payload types the answer settled for each codec.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golive/net/socket_address.hpp"

namespace corvalith::golive {

enum class WebRtcCodec : std::uint8_t { H264, H265, Opus };

// One payload type of the offer.
struct OfferedCodec {
  std::uint8_t payload_type = 0;
  WebRtcCodec codec = WebRtcCodec::H264;
  std::string fmtp;                    // empty: none
  std::optional<std::uint8_t> rtx;     // its retransmission payload type
};

// The offer's codecs, video then audio, in the order of the line.
[[nodiscard]] const std::vector<OfferedCodec>& whip_video_codecs();
[[nodiscard]] const std::vector<OfferedCodec>& whip_audio_codecs();

struct WhipOffer {
  std::string ice_ufrag;
  std::string ice_pwd;
  std::string fingerprint;  // "AB:CD:…", SHA-256 of the DTLS certificate
  SocketAddress candidate;  // the media socket
  std::uint64_t session_id = 0;
  std::uint32_t video_ssrc = 0;
  std::uint32_t video_rtx_ssrc = 0;
  std::uint32_t audio_ssrc = 0;
  // Send layers of the video by restriction id ("h", "l"); empty: no simulcast.
  std::vector<std::string> simulcast_rids;
};

// The header extension that names a simulcast layer in each RTP packet.
inline constexpr std::string_view kRtpStreamIdUri = "urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id";
inline constexpr std::uint8_t kOfferedRtpStreamIdExtension = 10;

[[nodiscard]] std::string write_whip_offer(const WhipOffer& offer);

struct SdpMedia {
  std::string kind;  // "video", "audio", …
  std::uint16_t port = 0;
  std::vector<std::uint8_t> payload_types;
  std::vector<std::pair<std::uint8_t, std::string>> rtpmaps;  // payload type, "H264/90000"
  std::string direction;  // "recvonly", "sendonly", "sendrecv", "inactive" or empty
  std::string mid;
  std::string ice_ufrag;
  std::string ice_pwd;
  std::string fingerprint;  // "sha-256 AB:…"
  std::string setup;
  std::vector<std::string> candidates;
  std::vector<std::string> simulcast_rids;  // the layers of "a=simulcast:recv", in order
  std::vector<std::pair<std::uint8_t, std::string>> extmaps;  // id, URI
};

struct SdpAnswer {
  std::vector<SdpMedia> media;
  bool ice_lite = false;
};

// None when the text isn't SDP (no "v=0" first, a line without "x=", no media).
[[nodiscard]] std::optional<SdpAnswer> parse_sdp(std::string_view text);

// Whether the answer can stand for this offer: both lines in order and
// accepted, ICE credentials, a SHA-256 fingerprint and a DTLS role for each,
// and only offered payload types; the reason otherwise.
[[nodiscard]] std::expected<void, std::string> check_whip_answer(const SdpAnswer& answer);

// The payload type the answer kept for a codec on its line (0 video, 1 audio).
[[nodiscard]] std::optional<std::uint8_t> payload_type_for(const SdpAnswer& answer, std::size_t line, WebRtcCodec codec);

}  // namespace corvalith::golive
