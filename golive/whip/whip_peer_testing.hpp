// Tests only: a WHIP endpoint of our own on 127.0.0.1, built from the WebRTC
// pieces: an HTTP server that answers the offer (ICE-lite, DTLS as either
// role), STUN answers, the DTLS handshake, SRTP received and taken apart
// into H.264 access units and Opus packets, and on request one video packet
// lost on purpose and asked for again with a NACK; and the access units a
// receiver should rebuild from a clip.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "golive/flv/video_config.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/udp_room.hpp"
#include "golive/webrtc/dtls.hpp"
#include "golive/webrtc/sdp.hpp"
#include "golive/webrtc/srtp_session.hpp"
#include "golive/webrtc/stun.hpp"

namespace corvalith::golive::testing {

// The defaults describe a peer that goes through with a session: the offer accepted, both media
// kept, STUN answered. Each field changes one step of that, so a failure can be staged at HTTP,
// SDP, ICE or packet level.
struct WhipPeerOptions {
  unsigned status = 201;
  // Sent with answers to POST only; without a value the header is left out altogether.
  std::optional<std::string> location = "/whip/resource/1";
  // Giving a body also skips answer(), so DTLS is never started and no client ufrag is stored:
  // on_datagram then matches no real client's STUN check, and the exchange ends with HTTP.
  std::optional<std::string> body;           // in place of the SDP answer
  bool silent = false;                       // reads the request and never answers
  bool answer_stun = true;
  std::vector<std::uint8_t> video_types{127, 121};  // kept; empty: the video line turned down
  bool audio = true;
  std::string setup = "active";              // the peer's DTLS role: active is the client
  bool simulcast = false;                    // keeps the layers "h" and "l"
  // Counts every stored or dropped packet that isn't Opus or a resend, over all simulcast layers
  // together.
  std::optional<int> drop_video_packet;      // the n-th video packet (from 1) is lost and NACKed
};

// A header the request lacks stays nullopt, which keeps it apart from one sent with an empty
// value.
struct WhipPeerRequest {
  std::string method;
  std::string path;
  std::optional<std::string> authorization;
  std::optional<std::string> content_type;
  std::string body;
};

// One packet after decryption. A resend that came as RTX is kept under the payload type and
// sequence number of the packet it replaces, so readers of rtp() needn't know about RTX.
struct RtpIn {
  std::uint8_t pt = 0;
  bool marker = false;
  std::uint16_t seq = 0;
  std::uint32_t ts = 0;
  std::uint32_t ssrc = 0;
  std::string rid;
  Bytes payload;
};

// The access units of one video stream's packets, rejoined in sequence order
// (single NAL units and FU-A fragments), each with its RTP time.
inline std::vector<std::pair<std::uint32_t, Bytes>> rejoin_h264(std::vector<RtpIn> packets) {
  std::vector<std::pair<std::uint32_t, Bytes>> out;
  if (packets.empty()) return out;
  // Sequence numbers unwrapped from the first.
  const std::uint16_t first = packets.front().seq;
  // Sorting by distance from the first packet survives the 16-bit wrap: with first = 65534,
  // sequence number 1 has distance 3 and lands after 65535, at distance 1. The first packet to
  // arrive has to be the earliest, as one just before it would get distance 65535 and go last. The
  // stable sort keeps copies of one number in order of arrival.
  std::stable_sort(packets.begin(), packets.end(), [&](const RtpIn& a, const RtpIn& b) {
    return static_cast<std::uint16_t>(a.seq - first) < static_cast<std::uint16_t>(b.seq - first);
  });
  Bytes au;
  std::optional<std::uint16_t> last;
  for (const auto& p : packets) {
    if (last && p.seq == *last) continue;  // a resend of one already held
    last = p.seq;
    if (p.payload.empty()) continue;
    const std::uint8_t type = p.payload[0] & 0x1F;
    // Type 28 is FU-A: byte 0 is the indicator, byte 1 the FU header, and a piece of the NAL unit
    // follows.
    if (type == 28 && p.payload.size() > 2) {
      // The start bit marks the first fragment, the only one that gets a start code. The NAL
      // header isn't sent as such and is put together from both bytes: 0x7C and 0x85 give 0x60 |
      // 0x05 = 0x65, an IDR slice.
      if (p.payload[1] & 0x80) {
        put_bytes(au, Bytes{0, 0, 0, 1});
        au.push_back(static_cast<std::uint8_t>((p.payload[0] & 0xE0) | (p.payload[1] & 0x1F)));
      }
      au.insert(au.end(), p.payload.begin() + 2, p.payload.end());
    } else {
      put_bytes(au, Bytes{0, 0, 0, 1});
      put_bytes(au, p.payload);
    }
    // The marker bit is set on an access unit's last packet. Whatever follows the last marker is
    // an unfinished unit and isn't returned.
    if (p.marker) {
      out.emplace_back(p.ts, std::move(au));
      // A moved-from vector has no promised contents, so it's emptied before the next unit is
      // gathered.
      au.clear();
    }
  }
  return out;
}

// A clip's coded frames as the access units a receiver should rebuild, with their times.
inline std::vector<std::pair<std::uint32_t, Bytes>> clip_access_units(const std::vector<FileTag>& tags) {
  std::optional<VideoConfig> config;
  std::vector<std::pair<std::uint32_t, Bytes>> out;
  for (const auto& t : tags) {
    // 9 is the FLV tag type for video.
    if (t.type != 9) continue;
    if (is_video_sequence_start(t.body)) {
      // Frames need the latest configuration to be converted, so those ahead of the first sequence
      // start are passed over, as are those video_tag_to_annexb gives nothing for.
      config = parse_video_config(t.body);
    } else if (config) {
      // The time is the tag's own, in FLV's milliseconds, while rejoin_h264 returns RTP ticks: at
      // 90 kHz, 40 ms there are 3600 here.
      if (auto au = video_tag_to_annexb(*config, t.body, false)) out.emplace_back(t.timestamp, std::move(au->data));
    }
  }
  return out;
}

// The packets of one payload type, and of one simulcast layer of the video.
inline std::vector<RtpIn> of_type(const std::vector<RtpIn>& packets, std::uint8_t pt) {
  std::vector<RtpIn> out;
  for (const auto& p : packets) {
    if (p.pt == pt) out.push_back(p);
  }
  return out;
}
// Looks at payload type 127 only; a layer sent under another type comes back empty.
inline std::vector<RtpIn> of_layer(const std::vector<RtpIn>& packets, std::string_view rid) {
  std::vector<RtpIn> out;
  for (const auto& p : of_type(packets, 127)) {
    if (p.rid == rid) out.push_back(p);
  }
  return out;
}

// One thread does all the serving, in an order each step depends on: the POST makes answer() start
// DTLS and store the client's ufrag, a STUN check carrying that ufrag sets client_, only then can
// DTLS datagrams go out, and the finished handshake yields the SRTP sessions on_rtp needs. The
// test's own thread reads results through the locking getters, usually inside wait().
class WhipPeer {
 public:
  explicit WhipPeer(WhipPeerOptions options) : o_(std::move(options)), dtls_(DtlsEndpoint::create().value()) {
    http_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(http_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // sin_port stays 0 through both binds, so the kernel picks a free port for each socket.
    // getsockname overwrites this struct and therefore has to come after them.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(http_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(http_, 8);
    ::bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    make_room_for_seconds(udp_);
    socklen_t len = sizeof a;
    ::getsockname(http_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    len = sizeof a;
    ::getsockname(udp_, reinterpret_cast<sockaddr*>(&a), &len);
    media_port = ntohs(a.sin_port);
    // Started last, because run() uses the sockets at once and answer() writes media_port into the
    // SDP.
    thread_ = std::thread([this] { run(); });
  }
  // The thread is joined before its descriptors are closed, so it never polls a closed one. It
  // sees done_ within about 20 ms when idle, but a request still being read can hold it for up to
  // 5 s.
  ~WhipPeer() {
    done_ = true;
    thread_.join();
    for (int fd : {http_, udp_, conn_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  WhipPeer(const WhipPeer&) = delete;
  WhipPeer& operator=(const WhipPeer&) = delete;

  [[nodiscard]] std::string url() const { return fmt::format("http://127.0.0.1:{}/whip/live", port); }

  // This getter and the three below return copies, so a test can go through them while the thread
  // goes on adding.
  std::vector<WhipPeerRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<RtpIn> rtp() {
    std::lock_guard lock(mutex_);
    return rtp_;
  }
  std::vector<std::uint16_t> resent() {
    std::lock_guard lock(mutex_);
    return resent_;
  }
  std::optional<std::uint16_t> nacked() {
    std::lock_guard lock(mutex_);
    return nacked_;
  }
  // Waits for `ok` over what arrived, checked every 10 ms up to `limit`.
  template <typename Ok>
  bool wait(Ok ok, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // No lock is held while ok runs, so it may call the getters, which take the mutex themselves.
    while (std::chrono::steady_clock::now() < until) {
      if (ok(*this)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the deadline, for what arrived during the last sleep.
    return ok(*this);
  }

  std::uint16_t port = 0;
  std::uint16_t media_port = 0;
  const std::string ufrag = "peerufrag";
  const std::string pwd = "peer-password-of-24-chars";

 private:
  // Besides writing the SDP, this starts DTLS with the client's fingerprint and the configured
  // role. An offer that can't be parsed still gets an answer, but no handshake can follow it.
  std::string answer(const std::string& offer) {
    const auto parsed = parse_sdp(offer);
    if (parsed && !parsed->media.empty()) {
      dtls_.start(o_.setup == "active", [&] {
        // From "sha-256 ab:cd" this takes "ab:cd", then upper-cases it. Without a space, npos + 1
        // wraps to 0 and the whole text is used.
        std::string fp = parsed->media[0].fingerprint.substr(parsed->media[0].fingerprint.find(' ') + 1);
        for (char& c : fp) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return fp;
      }());
      client_ufrag_ = parsed->media[0].ice_ufrag;
    }
    std::string s = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=ice-lite\r\na=group:BUNDLE 0 1\r\n";
    const auto line = [&](std::string_view kind, const std::vector<std::uint8_t>& types, int mid) {
      std::string list;
      for (auto t : types) list += fmt::format(" {}", t);
      // Port 0 turns a media line down, and as the line must still list a format, it gets a 0.
      // Port 9 is only a placeholder for a line that's kept; the real port is in the candidate
      // below.
      s += fmt::format("m={} {} UDP/TLS/RTP/SAVPF{}\r\nc=IN IP4 127.0.0.1\r\n", kind, types.empty() ? 0 : 9,
                       types.empty() ? " 0" : list);
      s += fmt::format("a=mid:{}\r\na=recvonly\r\na=rtcp-mux\r\na=ice-ufrag:{}\r\na=ice-pwd:{}\r\n", mid, ufrag, pwd);
      s += fmt::format("a=fingerprint:sha-256 {}\r\na=setup:{}\r\n", dtls_.fingerprint(), o_.setup);
      if (kind == "video" && o_.simulcast) {
        s += fmt::format("a=extmap:3 {}\r\na=rid:h recv\r\na=rid:l recv\r\na=simulcast:recv h;l\r\n", kRtpStreamIdUri);
      }
      s += fmt::format("a=candidate:1 1 udp 2130706431 127.0.0.1 {} typ host\r\n", media_port);
    };
    // The mids must match the BUNDLE group above, and the lines keep the offer's order, video
    // before audio.
    line("video", o_.video_types, 0);
    line("audio", o_.audio ? std::vector<std::uint8_t>{111} : std::vector<std::uint8_t>{}, 1);
    return s;
  }

  // Runs on the one thread, so no datagram is read until it returns; they wait in the socket's
  // buffer meanwhile.
  void serve(int fd) {
    std::string in;
    char b[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t head_end = std::string::npos, length = 0;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const auto n = ::recv(fd, b, sizeof b, 0);
      if (n <= 0) break;
      in.append(b, static_cast<std::size_t>(n));
      // The whole text is searched after each read, so a blank line split over two reads is still
      // found. The assignment happens only until the head's end is known.
      if (head_end == std::string::npos && (head_end = in.find("\r\n\r\n")) != std::string::npos) {
        // Must lie inside the head, so that the same words in a body don't count; 16 is the length
        // of the searched text. Without the header the length stays 0 and the request ends with
        // its head.
        const auto cl = in.find("Content-Length: ");
        if (cl != std::string::npos && cl < head_end) length = std::stoul(in.substr(cl + 16));
      }
      // With the head ending at 120 and a length of 900, the request is whole at 120 + 4 + 900 =
      // 1024 bytes.
      if (head_end != std::string::npos && in.size() >= head_end + 4 + length) break;
    }
    if (head_end == std::string::npos) return;
    WhipPeerRequest r;
    const std::string head = in.substr(0, head_end);
    r.method = head.substr(0, head.find(' '));
    // The text between the first two spaces: in "POST /whip/live HTTP/1.1" it starts at 5 and runs
    // 15 - 4 - 1 = 10 characters.
    r.path = head.substr(r.method.size() + 1, head.find(' ', r.method.size() + 1) - r.method.size() - 1);
    const auto header = [&](std::string_view name) -> std::optional<std::string> {
      // The leading line break ties the name to the start of a line; with the colon and space it
      // makes the 4 added below. The last header has no line break after it, and substr then stops
      // at the end of the head.
      const auto at = head.find(fmt::format("\r\n{}: ", name));
      if (at == std::string::npos) return std::nullopt;
      const auto from = at + 4 + name.size();
      return head.substr(from, head.find("\r\n", from) - from);
    };
    r.authorization = header("Authorization");
    r.content_type = header("Content-Type");
    r.body = in.substr(head_end + 4);
    {
      // Recorded before any answer, so a test can see the request even when the peer stays silent.
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
    }
    if (o_.silent && r.method == "POST") {
      conn_ = fd;  // held open, unanswered, until the peer ends
      return;
    }
    std::string body, extra;
    unsigned status = 200;
    if (r.method == "POST") {
      status = o_.status;
      body = o_.body ? *o_.body : answer(r.body);
      if (o_.location) extra = fmt::format("Location: {}\r\n", *o_.location);
    }
    const std::string out = fmt::format("HTTP/1.1 {} X\r\nContent-Type: application/sdp\r\n{}Content-Length: {}\r\n\r\n{}",
                                        status, extra, body.size(), body);
    (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    ::close(fd);
  }

  // Before the first valid STUN check there's nowhere to send to, and the datagram is dropped.
  void send_udp(ByteView d) {
    if (!client_) return;
    (void)::sendto(udp_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&*client_), sizeof *client_);
  }

  void take_dtls(const std::vector<Bytes>& out) {
    for (const auto& d : out) send_udp(d);
    // Checked after sending, because the call that completes the handshake may also return its
    // last flight. The sessions are made once: replacing them on a later datagram would lose their
    // packet counters.
    if (dtls_.done() && !srtp_in_) {
      srtp_in_ = SrtpSession::inbound(dtls_.keys()->remote);
      srtp_out_ = SrtpSession::outbound(dtls_.keys()->local);
    }
  }

  void on_rtp(ByteView d) {
    auto clear = srtp_in_ ? srtp_in_->unprotect_rtp(d) : std::nullopt;
    // Packets that come before the SRTP keys exist, or that fail to decrypt, are dropped. 12 bytes
    // is the fixed RTP header.
    if (!clear || clear->size() < 12) return;
    const Bytes& p = *clear;
    RtpIn r{.pt = static_cast<std::uint8_t>(p[1] & 0x7F), .marker = (p[1] & 0x80) != 0,
            .seq = static_cast<std::uint16_t>(be16(p, 2)), .ts = be32(p, 4), .ssrc = be32(p, 8)};
    // The low four bits of byte 0 count the contributing sources, 4 bytes each.
    std::size_t at = 12 + 4 * static_cast<std::size_t>(p[0] & 0x0F);
    if ((p[0] & 0x10) && at + 4 <= p.size()) {
      const std::size_t words = be16(p, at + 2);
      // The extension has a 4-byte header whose second half gives its length in 32-bit words: at
      // 12 with 1 word, the payload starts at 20.
      const std::size_t end = at + 4 + 4 * words;
      for (std::size_t e = at + 4; e < end && e < p.size();) {
        if (p[e] == 0) {
          ++e;
          continue;
        }
        // One-byte extension header: the low four bits hold the length less one, so 0x30 is ID 3
        // with one byte, enough for "h". The ID isn't compared, as answer() agrees to no extension
        // but the stream ID. Zero bytes are padding.
        const std::size_t len = (p[e] & 0x0F) + 1U;
        if (e + 1 + len <= p.size()) r.rid.assign(reinterpret_cast<const char*>(&p[e + 1]), len);
        e += 1 + len;
      }
      at = end;
    }
    // The extension's length comes from the packet and may point past its end.
    if (at > p.size()) return;
    r.payload.assign(p.begin() + static_cast<std::ptrdiff_t>(at), p.end());
    std::lock_guard lock(mutex_);
    for (const auto& c : whip_video_codecs()) {
      if (c.rtx && *c.rtx == r.pt && r.payload.size() >= 2) {
        // An RTX packet: the original sequence number, then the original payload.
        r.pt = c.payload_type;
        r.seq = static_cast<std::uint16_t>(be16(r.payload, 0));
        r.payload.erase(r.payload.begin(), r.payload.begin() + 2);
        // Puts the resend back in the original stream. With simulcast video_ssrc_ stays unset, and
        // the RTX stream's own SSRC is kept.
        r.ssrc = video_ssrc_.value_or(r.ssrc);
        resent_.push_back(r.seq);
        rtp_.push_back(std::move(r));
        return;
      }
    }
    if (r.pt != 111) {
      if (!video_ssrc_ && r.rid.empty()) video_ssrc_ = r.ssrc;
      ++video_packets_;
      // The packet is left out of rtp_, so the only way it can get there is the sender's answer to
      // the NACK.
      if (o_.drop_video_packet && video_packets_ == *o_.drop_video_packet && srtp_out_) {
        nacked_ = r.seq;
        // A generic NACK (RTPFB, format 1) for the lost one.
        Bytes nack{0x81, 205, 0, 3};
        // A sender SSRC, the SSRC of the stream that lost the packet, its sequence number, and an
        // empty mask for "no others". That makes 16 bytes, or 4 words, and the length field above
        // holds words less one: 3.
        put_u32(nack, 0x01020304);
        put_u32(nack, r.ssrc);
        put_u16(nack, r.seq);
        put_u16(nack, 0);
        if (auto protected_nack = srtp_out_->protect_rtcp(nack)) send_udp(*protected_nack);
        return;
      }
    }
    rtp_.push_back(std::move(r));
  }

  // STUN, DTLS and SRTP share one port and are told apart by their first byte: 0 to 3, 20 to 63,
  // and 128 to 191.
  void on_datagram(ByteView d, const sockaddr_in& from) {
    if (d.empty()) return;
    if (d[0] <= 3) {
      const auto m = stun::parse(d);
      if (!o_.answer_stun || !m || m->type != stun::kBindingRequest || !stun::integrity_ok(d, pwd)) return;
      // ICE joins the receiver's ufrag and the sender's, in that order. Until an offer was parsed
      // the second part is empty.
      if (!m->username || *m->username != ufrag + ":" + client_ufrag_) return;
      client_ = from;
      SocketAddress a{IpAddress::v4(127, 0, 0, 1), ntohs(from.sin_port)};
      send_udp(stun::binding_success(m->transaction, a, pwd));
      // With an address to send to at last, DTLS gets its turn at once instead of at the next
      // round of run().
      take_dtls(dtls_.on_tick(std::chrono::steady_clock::now()));
      return;
    }
    if (d[0] >= 20 && d[0] <= 63) {
      take_dtls(dtls_.on_datagram(d));
      return;
    }
    // A second byte from 192 to 223 means RTCP, which is ignored. RTP stays clear of it: type 111
    // gives 111, or 239 with the marker bit.
    if (d[0] >= 128 && d[0] <= 191 && d.size() > 1 && (d[1] < 192 || d[1] > 223)) on_rtp(d);
  }

  void run() {
    std::uint8_t b[2048];
    while (!done_) {
      pollfd fds[2] = {{http_, POLLIN, 0}, {udp_, POLLIN, 0}};
      // The 20 ms limit also paces the DTLS ticks below and the look at done_.
      if (::poll(fds, 2, 20) < 0) break;
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(http_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) serve(fd);
      }
      // Everything queued, not one datagram a wake-up.
      while (fds[1].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const auto n = ::recvfrom(udp_, b, sizeof b, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) break;
        on_datagram(ByteView(b, static_cast<std::size_t>(n)), from);
      }
      if (client_ && !dtls_.done()) take_dtls(dtls_.on_tick(std::chrono::steady_clock::now()));
    }
  }

  WhipPeerOptions o_;
  DtlsEndpoint dtls_;
  int http_ = -1, udp_ = -1, conn_ = -1;
  std::optional<sockaddr_in> client_;
  std::string client_ufrag_;
  std::optional<SrtpSession> srtp_in_, srtp_out_;
  std::optional<std::uint32_t> video_ssrc_;
  int video_packets_ = 0;
  // Guards the four members that follow; the other state belongs to the thread once it runs.
  std::mutex mutex_;
  std::vector<WhipPeerRequest> requests_;
  std::vector<RtpIn> rtp_;
  std::vector<std::uint16_t> resent_;
  std::optional<std::uint16_t> nacked_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace corvalith::golive::testing
