/*
 * Drives a sending session as a state machine: handle_datagram, handle_timeout and write change
 * the shared State and leave datagrams and events in its queues, which poll_output hands back one
 * at a time. Setup has an order: create, add_local_candidate, add_media for video then audio,
 * create_offer, accept_answer. After that a check's answer or the peer's DTLS picks the remote
 * address, the handshake yields keys, and two SRTP sessions made from them let frames out. A
 * recorded failure is final: poll_output, handle_timeout and write return errors from then on.
 */
#include "golive/webrtc/webrtc_session.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "golive/crypto/crypto.hpp"
#include "golive/rist/rtcp.hpp"
#include "golive/webrtc/dtls.hpp"
#include "golive/webrtc/rtcp_feedback.hpp"
#include "golive/webrtc/rtp_packetizer.hpp"
#include "golive/webrtc/srtp_session.hpp"
#include "golive/webrtc/stun.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

constexpr auto kCheckPace = 50ms;        // a connectivity check while none has answered
constexpr auto kConsentPace = 1s;        // keep-alive checks on the chosen pair
constexpr auto kDtlsPace = 50ms;         // the handshake's retransmission timer is looked at this often
constexpr auto kSilence = 5s;            // nothing heard for this long: disconnected
constexpr std::size_t kOpenChecks = 64;  // transactions remembered for their answers
// The ICE priority formula with type preference 110: 110 * 2^24 + 65535 * 2^8 + (256 - 1) =
// 1862270975.
constexpr std::uint32_t kCheckPriority = 1862270975;  // peer-reflexive, local preference 65535, component 1

std::uint32_t random_u32() {
  std::array<std::uint8_t, 4> b{};
  (void)random_bytes(b);
  return be32(ByteView(b.data(), b.size()), 0);
}

std::uint64_t random_u64() { return static_cast<std::uint64_t>(random_u32()) << 32 | random_u32(); }

// ICE characters: letters, digits, "+" and "/".
std::string ice_text(std::size_t n) {
  static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> raw(n);
  (void)random_bytes(raw);
  std::string out;
  // There are 64 characters and 256 is a multiple of 64, so the remainder favours none of them.
  // Each character carries 6 bits: 48 for the 8-character fragment, 144 for the 24-character
  // password.
  for (const auto b : raw) out.push_back(kChars[b % kChars.size()]);
  return out;
}

// Changes ASCII letters alone, whatever the locale, so that "udp" or a fingerprint in lower-case
// hex compares equal to its upper-case form.
std::string upper(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// Splits a candidate line at spaces, runs of them counting as one, and reads it by position:
// component in w[1], transport in w[2], address in w[4], port in w[5]. Gives none for a component
// other than 1, a transport other than UDP, or an address of the other family than v6 asks for,
// which the one local candidate couldn't reach.
std::optional<SocketAddress> host_candidate(std::string_view line, bool v6) {
  std::vector<std::string_view> w;
  while (!line.empty()) {
    const auto space = line.find(' ');
    if (space != 0) w.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  if (w.size() < 8 || w[1] != "1" || upper(w[2]) != "UDP" || w[6] != "typ") return std::nullopt;
  auto ip = parse_ip(w[4]);
  // Wider than a port, so that 70000 is read whole and refused by the range test below instead of
  // wrapping to 4464.
  unsigned port = 0;
  const auto [p, ec] = std::from_chars(w[5].data(), w[5].data() + w[5].size(), port);
  if (!ip || ip->v6 != v6 || ec != std::errc() || port == 0 || port > 65535) return std::nullopt;
  return SocketAddress{*ip, static_cast<std::uint16_t>(port)};
}

// Looks the payload type up in our own offer tables, video first. The comma expression sets rtx
// and then returns the codec; without a match rtx keeps what the caller had in it.
std::optional<WebRtcCodec> codec_of(std::uint8_t pt, std::optional<std::uint8_t>& rtx) {
  for (const auto* list : {&whip_video_codecs(), &whip_audio_codecs()}) {
    for (const auto& c : *list) {
      if (c.payload_type == pt) return rtx = c.rtx, c.codec;
    }
  }
  return std::nullopt;
}

// The middle 32 bits of an NTP time: seconds and fraction in units of 1/65536 s.
std::uint32_t ntp_mid(std::uint64_t ntp) { return static_cast<std::uint32_t>(ntp >> 16); }

struct Media {
  MediaKind kind = MediaKind::Video;
  std::string mid;
  std::string stream_id;
  std::string track_id;
  std::vector<std::string> rids;
};

// What one SSRC needs between frames. last_rtp and last_wallclock describe the same frame and must
// change together, because send_reports extrapolates from the pair; last_rtp is kept without base,
// which is added when a timestamp is written.
struct Outgoing {
  RtpStream rtp;
  std::uint32_t base = random_u32();  // RTP time 0 on the wire
  std::uint32_t clock_rate = 90000;
  std::uint32_t last_rtp = 0;
  WebRtcClock::time_point last_wallclock{};
  bool sent = false;
  bool video = false;
  bool layer = false;  // a simulcast layer: resent as it was, not over RTX
  std::uint8_t payload_type = 0;
};

}  // namespace

struct WebRtcSession::State {
  WebRtcConfig config;
  std::string ufrag = ice_text(8);
  std::string pwd = ice_text(24);
  std::uint64_t tie_breaker = random_u64();
  DtlsEndpoint dtls;
  std::optional<SocketAddress> local;
  std::vector<Media> media;
  // Setting the low bit keeps an SSRC from being zero.
  std::uint32_t video_ssrc = random_u32() | 1;
  std::uint32_t video_rtx_ssrc = random_u32() | 1;
  std::uint32_t audio_ssrc = random_u32() | 1;

  bool pending_offer = false;
  bool answered = false;
  std::string remote_ufrag;
  std::string remote_pwd;
  bool video_taken = false;
  bool audio_taken = false;
  std::vector<std::uint8_t> video_types;  // payload types the answer kept
  std::vector<std::uint8_t> audio_types;
  std::vector<std::string> layers;        // simulcast layers the answer kept
  std::uint8_t rid_extension = kOfferedRtpStreamIdExtension;

  std::vector<SocketAddress> remote;
  // Counts up without a reset; handle_timeout takes it modulo the list's size, so addresses added
  // later join the rotation.
  std::size_t next_candidate = 0;
  // Oldest first, each with the address it went to, so that an answer can be matched on both.
  std::deque<std::pair<stun::TransactionId, SocketAddress>> open_checks;
  std::optional<SocketAddress> selected;
  WebRtcClock::time_point last_heard{};
  // The state last reported. It starts as Checking, so the caller gets no event for the initial
  // state.
  IceConnection told = IceConnection::Checking;

  bool dtls_started = false;
  std::optional<SrtpSession> srtp_out;
  std::optional<SrtpSession> srtp_in;

  // Entries are made by write on the first frame of a key. RTX has no entry of its own, so reports
  // about its SSRC match nothing in on_rtcp.
  std::map<std::string, Outgoing, std::less<>> streams;  // "" the main video, "audio", or a layer's rid
  std::uint16_t rtx_seq = static_cast<std::uint16_t>(random_u32());

  std::uint64_t video_packets = 0;
  std::uint64_t nacks = 0;
  std::optional<std::chrono::nanoseconds> rtt;
  std::optional<float> loss;

  std::deque<WebRtcTransmit> transmits;
  std::deque<WebRtcEvent> events;
  std::optional<std::string> failure;

  // The latest time given by the caller. Both handlers take the maximum, so an older time can't
  // move it back.
  WebRtcClock::time_point now{};
  WebRtcClock::time_point next_check{};
  WebRtcClock::time_point next_dtls{};
  WebRtcClock::time_point next_report{};

  explicit State(DtlsEndpoint d) : dtls(std::move(d)) {}

  [[nodiscard]] const Media* find(std::string_view mid) const {
    for (const auto& m : media) {
      if (m.mid == mid) return &m;
    }
    return nullptr;
  }

  void send(const SocketAddress& to, Bytes data) { transmits.push_back({to, std::move(data)}); }

  void send_check(const SocketAddress& to) {
    stun::Request r;
    (void)random_bytes(r.transaction);
    // The receiver's fragment comes first. on_stun expects the mirror image in the peer's
    // requests, ours before the colon.
    r.username = remote_ufrag + ":" + ufrag;
    r.priority = kCheckPriority;
    r.tie_breaker = tie_breaker;
    // Each check nominates, so the first accepted answer settles the pair and no second round of
    // checks is needed.
    r.use_candidate = true;
    open_checks.emplace_back(r.transaction, to);
    // An answer to a dropped check is ignored as unknown. At one check per 50 ms, 64 entries cover
    // about 3.2 s of delay.
    if (open_checks.size() > kOpenChecks) open_checks.pop_front();
    send(to, stun::binding_request(r, remote_pwd));
  }

  void add_remote(const SocketAddress& a) {
    if (std::find(remote.begin(), remote.end(), a) == remote.end()) remote.push_back(a);
  }

  // Turns the finished handshake into SRTP sessions: our keys protect what goes out, the peer's
  // open what comes in. It is called after each DTLS step, and the test of srtp_out makes it take
  // effect once; building the sessions again would throw away their state in mid-stream.
  void start_dtls_if_ready() {
    if (!selected || !dtls_started || !dtls.done() || srtp_out) return;
    srtp_out = SrtpSession::outbound(dtls.keys()->local);
    srtp_in = SrtpSession::inbound(dtls.keys()->remote);
    if (!srtp_out || !srtp_in) failure = "the SRTP keys were refused";
  }

  void tell(IceConnection state) {
    if (told == state) return;
    told = state;
    events.emplace_back(webrtc_event::IceState{state});
  }

  // Counts as a sign of life only from the selected address. It also undoes Disconnected, so a
  // session recovers from silence without a new handshake.
  void heard(const SocketAddress& from) {
    if (selected && from == *selected) {
      last_heard = now;
      if (told == IceConnection::Disconnected && srtp_out) tell(IceConnection::Connected);
    }
  }

  // Shared by the datagram and timer paths of the handshake. The keys must be set up before the
  // state is told, since Connected promises that media can flow.
  void take_dtls(std::vector<Bytes> out, const SocketAddress& to) {
    for (auto& d : out) send(to, std::move(d));
    if (dtls.failure() && !failure) failure = *dtls.failure();
    start_dtls_if_ready();
    if (srtp_out && told == IceConnection::Checking) tell(IceConnection::Connected);
  }

  void on_stun(const SocketAddress& from, ByteView d) {
    const auto m = stun::parse(d);
    if (!m) return;
    if (m->type == stun::kBindingRequest) {
      // The user name must start with our fragment and a colon, and the signature must match our
      // password; other requests are dropped without an answer.
      if (!m->username || !m->username->starts_with(ufrag + ":") || !stun::integrity_ok(d, pwd)) return;
      send(from, stun::binding_success(m->transaction, from, pwd));
      // The request may come from an address the answer didn't list, so it joins the candidates.
      // Before the answer there is no remote password to sign a check with.
      if (answered && !selected) {
        add_remote(from);
        next_check = now;  // a triggered check toward the peer
      }
      heard(from);
      return;
    }
    if (m->type != stun::kBindingSuccess) return;
    const auto it = std::find_if(open_checks.begin(), open_checks.end(),
                                 [&](const auto& c) { return c.first == m->transaction; });
    if (it == open_checks.end() || it->second != from) return;
    if (m->has_integrity && !stun::integrity_ok(d, remote_pwd)) return;
    // Removed once used, so a repeated copy of the same answer finds no entry and is ignored.
    open_checks.erase(it);
    if (!selected) {
      selected = from;
      last_heard = now;
      // Makes the handshake timer due at once instead of leaving it at an older deadline.
      next_dtls = now;
    }
    heard(from);
  }

  void on_rtcp(ByteView compound) {
    const std::uint32_t now_mid = ntp_mid(ntp_now());
    const auto feedback = read_rtcp_feedback(compound);
    for (const auto& block : feedback.reports) {
      const bool video = std::any_of(streams.begin(), streams.end(), [&](const auto& s) {
        return s.second.video && s.second.rtp.ssrc() == block.ssrc;
      });
      if (!video) continue;
      // The field is a fraction of 256: 64 means 0.25. When several video streams are reported,
      // the last block read is the one kept.
      loss = static_cast<float>(block.fraction_lost) / 256.0F;
      // Zero means the peer has had no sender report from this stream yet, so there is nothing to
      // measure a round trip from.
      if (block.last_sr == 0) continue;
      // Now, less the time of our report, less how long the peer held it, all in 1/65536 s. With
      // 200000, 100000 and 93446 this leaves 6554 units, about 100 ms. Unsigned subtraction stays
      // right when the 16-bit seconds wrap.
      const std::uint32_t units = now_mid - block.last_sr - block.delay_since_sr;
      // The upper half of the range is a negative result, as when the peer's delay is rounded up
      // on a very short path; the previous value then stays. The product is formed in 64 bits,
      // where 2^31 * 10^9 still fits.
      if (units < 0x80000000U) rtt = std::chrono::nanoseconds(static_cast<std::int64_t>(units) * 1'000'000'000 / 65536);
    }
    for (const auto& nack : feedback.nacks) {
      for (auto& [key, s] : streams) {
        if (s.rtp.ssrc() != nack.media_ssrc) continue;
        if (s.video) nacks += nack.seqs.size();
        const std::uint8_t pt = s.payload_type;
        std::optional<std::uint8_t> rtx;
        (void)codec_of(pt, rtx);
        // RTX is used only if the answer kept its payload type; otherwise the packet is repeated
        // on its own SSRC.
        const bool rtx_kept = rtx && std::find(video_types.begin(), video_types.end(), *rtx) != video_types.end();
        for (const auto seq : nack.seqs) {
          std::optional<Bytes> again = !s.layer && s.video && rtx_kept
                                           ? s.rtp.retransmit(seq, video_rtx_ssrc, *rtx, rtx_seq)
                                           : s.rtp.resend(seq);
          if (!again) continue;
          // Packets sent again count as sent, so the packet total in EgressStats includes them.
          if (s.video) ++video_packets;
          protect_and_send(*again);
        }
      }
    }
  }

  // Drops the packet quietly when there are no keys or no address, or when protection fails; the
  // caller isn't told.
  void protect_and_send(ByteView rtp) {
    if (!srtp_out || !selected) return;
    if (auto p = srtp_out->protect_rtp(rtp)) send(*selected, std::move(*p));
  }

  void send_reports() {
    if (!srtp_out || !selected) return;
    const std::uint64_t ntp = ntp_now();
    for (auto& [key, s] : streams) {
      if (!s.sent) continue;
      const auto since = now - s.last_wallclock;
      // Carries the last frame's RTP time forward to the moment of the report: 20 ms after a frame
      // at 90000 Hz gives 20000 * 90000 / 1000000 = 1800 ticks. A wallclock ahead of now gives
      // negative ticks, which the unsigned cast and sum below still subtract correctly.
      const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(since).count() * s.clock_rate / 1'000'000;
      Bytes sr;
      put_u8(sr, 0x80);
      put_u8(sr, 200);
      // RTCP lengths are in 32-bit words less one: this report has 28 bytes, 7 words, so 6.
      put_u16(sr, 6);
      put_u32(sr, s.rtp.ssrc());
      put_u64(sr, ntp);
      put_u32(sr, s.base + s.last_rtp + static_cast<std::uint32_t>(ticks));
      put_u32(sr, s.rtp.packets());
      put_u32(sr, s.rtp.octets());
      // SDES with the CNAME of the offer.
      const std::string_view cname = "corvalith";
      put_u8(sr, 0x81);
      put_u8(sr, 202);
      // SSRC, item type and length, the name and its closing zero, rounded up to whole words. For
      // 9 characters that is (4 + 2 + 9 + 1 + 3) / 4 = 4; the packet's own header word is the one
      // left out.
      const std::size_t words = (4 + 2 + cname.size() + 1 + 3) / 4;
      put_u16(sr, static_cast<std::uint32_t>(words));
      const std::size_t start = sr.size();
      put_u32(sr, s.rtp.ssrc());
      put_u8(sr, 1);
      put_u8(sr, static_cast<std::uint32_t>(cname.size()));
      put_bytes(sr, text_bytes(cname));
      sr.push_back(0);
      while ((sr.size() - start) % 4 != 0) sr.push_back(0);
      if (auto p = srtp_out->protect_rtcp(sr)) send(*selected, std::move(*p));
    }
  }
};

WebRtcSession::WebRtcSession(std::unique_ptr<State> state) : s_(std::move(state)) {}
// Defaulted here, where State is complete. A moved-from session holds no State, and its methods
// must not be called because they dereference it.
WebRtcSession::WebRtcSession(WebRtcSession&&) noexcept = default;
WebRtcSession& WebRtcSession::operator=(WebRtcSession&&) noexcept = default;
WebRtcSession::~WebRtcSession() = default;

std::expected<WebRtcSession, std::string> WebRtcSession::create(const WebRtcConfig& config, WebRtcClock::time_point now) {
  auto dtls = DtlsEndpoint::create();
  if (!dtls) return std::unexpected(dtls.error());
  auto s = std::make_unique<State>(std::move(*dtls));
  s->config = config;
  s->now = now;
  // Both deadlines lie dormant until the answer arrives; poll_output and handle_timeout look at
  // them only behind answered or dtls_started.
  s->next_check = s->next_dtls = now;
  s->next_report = now + config.stats_interval;
  return WebRtcSession(std::move(s));
}

std::expected<void, std::string> WebRtcSession::add_local_candidate(const SocketAddress& local, std::string_view transport) {
  if (auto problem = host_candidate_problem(local.ip)) return std::unexpected("ICE bad candidate: " + *problem);
  if (local.port == 0) return std::unexpected(std::string("ICE bad candidate: port 0"));
  if (upper(transport) != "UDP") return std::unexpected(fmt::format("ICE bad candidate: transport {}", transport));
  // One candidate is held, so a second call replaces the first. create_offer needs it, and
  // accept_answer reads its address family.
  s_->local = local;
  return {};
}

std::string WebRtcSession::add_media(MediaKind kind, std::string stream_id, std::string track_id,
                                     std::vector<std::string> simulcast_rids) {
  // The index as text: "0" for the first media, "1" for the second.
  std::string mid = std::to_string(s_->media.size());
  s_->media.push_back({kind, mid, std::move(stream_id), std::move(track_id), std::move(simulcast_rids)});
  return mid;
}

std::optional<std::string> WebRtcSession::create_offer() {
  State& s = *s_;
  if (!s.local || s.media.size() != 2 || s.media[0].kind != MediaKind::Video || s.media[1].kind != MediaKind::Audio ||
      !s.config.opus || !(s.config.h264 || s.config.hevc)) {
    return std::nullopt;
  }
  s.pending_offer = true;
  // The session id is shifted right by one bit to stay below 2^63, within a signed 64-bit number.
  return write_whip_offer({.ice_ufrag = s.ufrag,
                           .ice_pwd = s.pwd,
                           .fingerprint = s.dtls.fingerprint(),
                           .candidate = *s.local,
                           .session_id = random_u64() >> 1,
                           .video_ssrc = s.video_ssrc,
                           .video_rtx_ssrc = s.video_rtx_ssrc,
                           .audio_ssrc = s.audio_ssrc,
                           .simulcast_rids = s.media[0].rids});
}

std::expected<void, std::string> WebRtcSession::accept_answer(const SdpAnswer& answer) {
  State& s = *s_;
  // One answer per session: answered isn't cleared again, so a new offer after it can't be
  // answered.
  if (!s.pending_offer || s.answered) return std::unexpected(std::string("no offer is waiting for an answer"));
  // Has to come first, because the lines below index both media and split the fingerprint without
  // checks of their own.
  if (auto checked = check_whip_answer(answer); !checked) return std::unexpected(checked.error());
  // Port 0 marks a refused media. Both media share one transport, so its credentials, fingerprint
  // and role are taken from the first one accepted.
  const SdpMedia& first = answer.media[0].port != 0 ? answer.media[0] : answer.media[1];
  const auto space = first.fingerprint.find(' ');
  s.remote_ufrag = first.ice_ufrag;
  s.remote_pwd = first.ice_pwd;
  for (const auto& m : answer.media) {
    for (const auto& c : m.candidates) {
      if (auto a = host_candidate(c, s.local->ip.v6)) s.add_remote(*a);
    }
  }
  s.video_taken = answer.media[0].port != 0;
  s.audio_taken = answer.media[1].port != 0;
  if (s.video_taken) s.video_types = answer.media[0].payload_types;
  if (s.audio_taken) s.audio_types = answer.media[1].payload_types;
  for (const auto& rid : answer.media[0].simulcast_rids) {
    // Layers we didn't offer are skipped. What remains decides in write whether a frame must name
    // a layer.
    if (std::find(s.media[0].rids.begin(), s.media[0].rids.end(), rid) != s.media[0].rids.end()) s.layers.push_back(rid);
  }
  for (const auto& [id, uri] : answer.media[0].extmaps) {
    if (uri == kRtpStreamIdUri) s.rid_extension = id;
  }
  // The answerer's "active" makes it the DTLS client.
  s.dtls.start(first.setup == "passive", upper(first.fingerprint.substr(space + 1)));
  s.dtls_started = true;
  s.answered = true;
  s.pending_offer = false;
  s.next_check = s.now;
  return {};
}

std::size_t WebRtcSession::simulcast_layers(std::string_view mid) const {
  const Media* m = s_->find(mid);
  if (m == nullptr || m->kind != MediaKind::Video || m->rids.empty()) return 0;
  return s_->layers.size();
}

// Call it until it returns a timeout, since each call gives up one item: datagrams first, then
// events. The timeout is the earliest deadline that applies now, and no earlier than the current
// time, so an overdue timer asks for an immediate handle_timeout.
std::expected<WebRtcOutput, std::string> WebRtcSession::poll_output() {
  State& s = *s_;
  if (s.failure) return std::unexpected(*s.failure);
  if (!s.transmits.empty()) {
    WebRtcTransmit t = std::move(s.transmits.front());
    s.transmits.pop_front();
    return WebRtcOutput(std::move(t));
  }
  if (!s.events.empty()) {
    WebRtcEvent e = std::move(s.events.front());
    s.events.pop_front();
    return WebRtcOutput(std::move(e));
  }
  auto at = s.next_report;
  if (s.answered) at = std::min(at, s.next_check);
  if (s.dtls_started && !s.dtls.done() && s.selected) at = std::min(at, s.next_dtls);
  if (s.told == IceConnection::Connected) at = std::min(at, s.last_heard + kSilence);
  return WebRtcOutput(WebRtcTimeout{std::max(at, s.now)});
}

std::expected<void, WebRtcInputError> WebRtcSession::handle_datagram(const SocketAddress& from, const SocketAddress&,
                                                                     WebRtcClock::time_point now, ByteView d) {
  State& s = *s_;
  s.now = std::max(s.now, now);
  if (d.empty()) return std::unexpected(WebRtcInputError{true, "an empty datagram"});
  // The first byte tells the protocols sharing the port apart: 0 to 3 is STUN, 20 to 63 DTLS, 128
  // to 191 RTP or RTCP.
  const std::uint8_t first = d[0];
  if (first <= 3) {
    if (!stun::is_stun(d)) return std::unexpected(WebRtcInputError{true, "not STUN"});
    s.on_stun(from, d);
    return {};
  }
  if (first >= 20 && first <= 63) {
    if (!s.dtls_started) return {};
    // A peer that finished its checks first may start DTLS before our check is answered.
    if (!s.selected) {
      s.selected = from;
      s.last_heard = s.now;
    }
    if (from != *s.selected) return {};
    s.heard(from);
    s.take_dtls(s.dtls.on_datagram(d), *s.selected);
    return {};
  }
  if (first >= 128 && first <= 191) {
    if (d.size() < 12) return std::unexpected(WebRtcInputError{true, "a short RTP packet"});
    if (!s.selected || from != *s.selected) return {};
    s.heard(from);
    // RTCP packet types put 192 to 223 in the second byte.
    if (d[1] < 192 || d[1] > 223 || !s.srtp_in) return {};  // RTP from a receiver: nothing to do
    if (auto rtcp = s.srtp_in->unprotect_rtcp(d)) s.on_rtcp(*rtcp);
    return {};
  }
  return std::unexpected(WebRtcInputError{true, "a datagram of no WebRTC kind"});
}

// May be called early or late, since each timer is compared with the clock on its own and those
// not yet due are left alone.
std::expected<void, std::string> WebRtcSession::handle_timeout(WebRtcClock::time_point now) {
  State& s = *s_;
  s.now = std::max(s.now, now);
  if (s.failure) return std::unexpected(*s.failure);
  if (s.answered && s.now >= s.next_check) {
    if (s.selected) {
      s.send_check(*s.selected);
      s.next_check = s.now + kConsentPace;
    } else {
      if (!s.remote.empty()) s.send_check(s.remote[s.next_candidate++ % s.remote.size()]);
      // Moved on even when there was no candidate to check; otherwise poll_output would keep
      // returning a deadline already reached.
      s.next_check = s.now + kCheckPace;
    }
  }
  if (s.dtls_started && s.selected && !s.dtls.done() && s.now >= s.next_dtls) {
    s.take_dtls(s.dtls.on_tick(s.now), *s.selected);
    s.next_dtls = s.now + kDtlsPace;
  }
  // Must fire exactly at last_heard + kSilence, the deadline poll_output gives; a strict
  // comparison would hand out the same instant again. Checks go on afterwards, so an answer can
  // restore the connection.
  if (s.told == IceConnection::Connected && s.now - s.last_heard >= kSilence) s.tell(IceConnection::Disconnected);
  if (s.now >= s.next_report) {
    s.send_reports();
    if (s.srtp_out) {
      s.events.emplace_back(webrtc_event::EgressStats{s.media.empty() ? std::string() : s.media[0].mid, s.video_packets,
                                                      s.nacks, s.rtt, s.loss});
    }
    // Counted from now, not from the missed deadline, so a late call doesn't set off a burst of
    // reports.
    s.next_report = s.now + s.config.stats_interval;
  }
  return {};
}

std::optional<std::uint8_t> WebRtcSession::payload_type(std::string_view mid, WebRtcCodec codec) const {
  const State& s = *s_;
  const Media* m = s.find(mid);
  if (m == nullptr || !s.answered || s.failure) return std::nullopt;
  const bool video = m->kind == MediaKind::Video;
  if (video ? !s.video_taken : !s.audio_taken) return std::nullopt;
  if (codec == WebRtcCodec::H264 && !s.config.h264) return std::nullopt;
  if (codec == WebRtcCodec::H265 && !s.config.hevc) return std::nullopt;
  if (codec == WebRtcCodec::Opus && !s.config.opus) return std::nullopt;
  // Rebuilds just enough of the answer for payload_type_for to search. The ports are nonzero
  // because 0 would mean a refused media; whether it was taken is settled above.
  SdpAnswer kept;
  kept.media.resize(2);
  kept.media[0].port = kept.media[1].port = 9;
  kept.media[0].payload_types = s.video_types;
  kept.media[1].payload_types = s.audio_types;
  return payload_type_for(kept, video ? 0 : 1, codec);
}

// Stays true during Disconnected, because the keys outlast a silence. Whether the answer took the
// media is for payload_type to tell.
bool WebRtcSession::can_write(std::string_view mid) const {
  return s_->find(mid) != nullptr && s_->srtp_out.has_value() && !s_->failure;
}

std::expected<void, std::string> WebRtcSession::write(std::string_view mid, const WebRtcFrame& frame) {
  State& s = *s_;
  const Media* m = s.find(mid);
  if (m == nullptr || !can_write(mid)) return std::unexpected(std::string("the media can't send"));
  std::optional<std::uint8_t> rtx;
  const auto codec = codec_of(frame.payload_type, rtx);
  if (!codec) return std::unexpected(fmt::format("payload type {} wasn't negotiated", frame.payload_type));
  const bool video = m->kind == MediaKind::Video;
  const bool layered = video && !s.layers.empty();
  if (layered && (!frame.rid || std::find(s.layers.begin(), s.layers.end(), *frame.rid) == s.layers.end())) {
    return std::unexpected(fmt::format("no layer {}", frame.rid.value_or("")));
  }
  const std::string key = !video ? "audio" : layered ? *frame.rid : "";
  auto it = s.streams.find(key);
  if (it == s.streams.end()) {
    // The main streams use the SSRCs passed to the offer. A layer draws its own here and is
    // recognised by the rid sent in its header extension.
    const std::uint32_t ssrc = !video ? s.audio_ssrc : layered ? (random_u32() | 1) : s.video_ssrc;
    Outgoing o{.rtp = RtpStream(ssrc, frame.payload_type, static_cast<std::uint16_t>(random_u32()))};
    // Taken from the first frame of the stream; later frames' clock rates aren't read.
    o.clock_rate = frame.clock_rate;
    o.video = video;
    o.layer = layered;
    if (layered) o.rtp.set_extension(s.rid_extension, *frame.rid);
    it = s.streams.emplace(key, std::move(o)).first;
  }
  Outgoing& out = it->second;
  // The payload type may change between frames, while the stream keeps its SSRC and its history.
  out.rtp.set_payload_type(frame.payload_type);
  out.payload_type = frame.payload_type;
  const RtpCodec rtp_codec = *codec == WebRtcCodec::H264 ? RtpCodec::H264 : *codec == WebRtcCodec::H265 ? RtpCodec::H265 : RtpCodec::Opus;
  // The sum wraps at 2^32 as RTP time does: a base of 4294967000 and a frame time of 500 give 204.
  for (const auto& packet : out.rtp.packetize(rtp_codec, frame.data, out.base + frame.rtp_time)) {
    if (video) ++s.video_packets;
    s.protect_and_send(packet);
  }
  out.last_rtp = frame.rtp_time;
  out.last_wallclock = frame.wallclock;
  out.sent = true;
  return {};
}

std::optional<std::string> host_candidate_problem(const IpAddress& ip) {
  const auto& b = ip.bytes;
  bool bad = false;
  if (!ip.v6) {
    // Refuses first bytes 0 and 255, link-local addresses and multicast: the mask maps 224 to 239
    // onto 224, while 240 stays 240. Loopback and private addresses pass.
    bad = b[0] == 0 || b[0] == 255 || (b[0] == 169 && b[1] == 254) || (b[0] & 0xF0) == 224;
  } else {
    bad = ip.unspecified() || b[0] == 0xFF;
  }
  if (!bad) return std::nullopt;
  return fmt::format("invalid ip {}", ip_text(ip));
}

std::optional<std::uint8_t> negotiated_payload_type(const WebRtcSession& session, std::string_view mid, WebRtcCodec codec) {
  return session.payload_type(mid, codec);
}

}  // namespace corvalith::golive
