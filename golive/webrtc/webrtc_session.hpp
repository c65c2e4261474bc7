// The sending side of one WebRTC session, without I/O: the offer of a
// send-only video and audio media, the answer taken, ICE as the controlling
// agent over one host candidate (checks with nomination, answers to the
// peer's checks, keep-alives), DTLS for the SRTP keys, RTP out with sender
// reports, and from the peer's RTCP the NACKs answered by RTX, the round
// trip and the loss. The caller moves datagrams and time in and out.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "golive/net/socket_address.hpp"
#include "golive/webrtc/sdp.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

using WebRtcClock = std::chrono::steady_clock;

struct WebRtcConfig {
  bool h264 = false;
  bool hevc = false;
  bool opus = false;
  std::chrono::milliseconds stats_interval{1000};
};

enum class MediaKind : std::uint8_t { Video, Audio };

// Connected: a nominated pair and the DTLS keys, so media flows; disconnected:
// nothing heard from the peer for a while.
enum class IceConnection : std::uint8_t { Checking, Connected, Disconnected };

struct WebRtcTransmit {
  SocketAddress to;
  Bytes data;
};
struct WebRtcTimeout {
  WebRtcClock::time_point at;
};
namespace webrtc_event {
struct IceState {
  IceConnection state = IceConnection::Checking;
};
struct EgressStats {
  std::string mid;
  std::uint64_t packets = 0;  // RTP packets sent, all layers
  std::uint64_t nacks = 0;    // sequence numbers the peer asked for again
  std::optional<std::chrono::nanoseconds> rtt;
  std::optional<float> loss;  // the fraction of the last receiver report
};
}  // namespace webrtc_event
using WebRtcEvent = std::variant<webrtc_event::IceState, webrtc_event::EgressStats>;
using WebRtcOutput = std::variant<WebRtcTransmit, WebRtcTimeout, WebRtcEvent>;

struct WebRtcInputError {
  bool unclassified = false;  // empty, or of no kind WebRTC multiplexes
  std::string text;
};

// One frame for a media: RTP time at its clock rate, and the layer's
// restriction id under simulcast.
struct WebRtcFrame {
  std::uint8_t payload_type = 0;
  WebRtcClock::time_point wallclock;
  std::uint32_t rtp_time = 0;
  std::uint32_t clock_rate = 90000;
  std::optional<std::string> rid;
  ByteView data;
};

class WebRtcSession {
 public:
  [[nodiscard]] static std::expected<WebRtcSession, std::string> create(const WebRtcConfig& config,
                                                                       WebRtcClock::time_point now);
  WebRtcSession(WebRtcSession&&) noexcept;
  WebRtcSession& operator=(WebRtcSession&&) noexcept;
  ~WebRtcSession();

  // "ICE bad candidate: invalid ip {}" for an address no peer can answer.
  [[nodiscard]] std::expected<void, std::string> add_local_candidate(const SocketAddress& local,
                                                                    std::string_view transport);

  // The offer's media, video then audio; the media identifier of each.
  std::string add_media(MediaKind kind, std::string stream_id, std::string track_id,
                        std::vector<std::string> simulcast_rids = {});
  // The offer's SDP, held as the pending offer; none without a candidate or
  // without the two media in that order.
  [[nodiscard]] std::optional<std::string> create_offer();
  // Takes the answer for the pending offer, or why it won't do.
  [[nodiscard]] std::expected<void, std::string> accept_answer(const SdpAnswer& answer);
  // How many layers the answer kept for a media (0 without simulcast).
  [[nodiscard]] std::size_t simulcast_layers(std::string_view mid) const;

  [[nodiscard]] std::expected<WebRtcOutput, std::string> poll_output();
  [[nodiscard]] std::expected<void, WebRtcInputError> handle_datagram(const SocketAddress& from,
                                                                      const SocketAddress& local,
                                                                      WebRtcClock::time_point now, ByteView data);
  [[nodiscard]] std::expected<void, std::string> handle_timeout(WebRtcClock::time_point now);

  [[nodiscard]] std::optional<std::uint8_t> payload_type(std::string_view mid, WebRtcCodec codec) const;
  // Whether frames can go to this media now (connected, a known media).
  [[nodiscard]] bool can_write(std::string_view mid) const;
  [[nodiscard]] std::expected<void, std::string> write(std::string_view mid, const WebRtcFrame& frame);

  struct State;

 private:
  explicit WebRtcSession(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// Why an address can't be a host candidate: "invalid ip {}"; none when it can.
[[nodiscard]] std::optional<std::string> host_candidate_problem(const IpAddress& ip);

// The first payload type negotiated for a codec on a media; none when the
// media is unknown or the session can no longer send.
[[nodiscard]] std::optional<std::uint8_t> negotiated_payload_type(const WebRtcSession& session, std::string_view mid,
                                                                  WebRtcCodec codec);

}  // namespace corvalith::golive
