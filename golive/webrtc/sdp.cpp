#include "golive/webrtc/sdp.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace corvalith::golive {
namespace {

std::string_view codec_name(WebRtcCodec c) {
  switch (c) {
    case WebRtcCodec::H264:
      return "H264";
    case WebRtcCodec::H265:
      return "H265";
    case WebRtcCodec::Opus:
      return "opus";
  }
  return "";
}

std::string rtpmap_of(WebRtcCodec c) { return c == WebRtcCodec::Opus ? "opus/48000/2" : std::string(codec_name(c)) + "/90000"; }

// Appends one whole media section. The m= line has to name each payload type, RTX ones included,
// before the attributes describe them, hence the two passes over `codecs`: the video line starts
// with "127 121 125 107".
void write_line(std::string& out, std::string_view kind, const std::vector<OfferedCodec>& codecs, const WhipOffer& o,
                int mid) {
  std::string types;
  for (const auto& c : codecs) {
    types += fmt::format(" {}", c.payload_type);
    if (c.rtx) types += fmt::format(" {}", *c.rtx);
  }
  // Port 9 is a placeholder; the real address and port are in the candidate line at the end of the
  // section.
  out += fmt::format("m={} 9 UDP/TLS/RTP/SAVPF{}\r\n", kind, types);
  out += "c=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\n";
  out += fmt::format("a=ice-ufrag:{}\r\na=ice-pwd:{}\r\n", o.ice_ufrag, o.ice_pwd);
  out += fmt::format("a=fingerprint:sha-256 {}\r\na=setup:actpass\r\n", o.fingerprint);
  out += fmt::format("a=mid:{}\r\na=sendonly\r\na=msid:corvalith {}\r\na=rtcp-mux\r\n", mid, kind);
  for (const auto& c : codecs) {
    out += fmt::format("a=rtpmap:{} {}\r\n", c.payload_type, rtpmap_of(c.codec));
    if (!c.fmtp.empty()) out += fmt::format("a=fmtp:{} {}\r\n", c.payload_type, c.fmtp);
    if (c.codec != WebRtcCodec::Opus) {
      out += fmt::format("a=rtcp-fb:{} nack\r\na=rtcp-fb:{} nack pli\r\n", c.payload_type, c.payload_type);
    }
    if (c.rtx) {
      // `apt` ties the RTX payload type to the codec it repeats, as in "a=fmtp:121 apt=127".
      out += fmt::format("a=rtpmap:{} rtx/90000\r\na=fmtp:{} apt={}\r\n", *c.rtx, *c.rtx, c.payload_type);
    }
  }
  if (kind == "video" && !o.simulcast_rids.empty()) {
    // Layers are told apart by their restriction id, so no SSRC is announced.
    out += fmt::format("a=extmap:{} {}\r\n", kOfferedRtpStreamIdExtension, kRtpStreamIdUri);
    std::string list;
    for (const auto& rid : o.simulcast_rids) {
      out += fmt::format("a=rid:{} send\r\n", rid);
      // Joins the ids with semicolons, so "h" and "l" become "h;l", in the order the caller gave
      // them.
      list += (list.empty() ? "" : ";") + rid;
    }
    out += fmt::format("a=simulcast:send {}\r\n", list);
  } else if (kind == "video") {
    // The FID group tells the receiver that the second SSRC carries retransmissions of the first.
    out += fmt::format("a=ssrc-group:FID {} {}\r\n", o.video_ssrc, o.video_rtx_ssrc);
    for (const auto ssrc : {o.video_ssrc, o.video_rtx_ssrc}) {
      out += fmt::format("a=ssrc:{} cname:corvalith\r\na=ssrc:{} msid:corvalith video\r\n", ssrc, ssrc);
    }
  } else {
    out += fmt::format("a=ssrc:{} cname:corvalith\r\na=ssrc:{} msid:corvalith audio\r\n", o.audio_ssrc, o.audio_ssrc);
  }
  // Both sections carry the same candidate, since the bundled lines share one socket.
  const std::string ip = ip_text(o.candidate.ip);
  out += fmt::format("a=candidate:1 1 udp 2130706431 {} {} typ host\r\na=end-of-candidates\r\n", ip, o.candidate.port);
}

// Reads a decimal number from 0 to 127, the range of a payload type. The whole text must be
// digits, so "", "12x" and "128" all give none.
std::optional<std::uint8_t> small_number(std::string_view t) {
  unsigned v = 256;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v > 127) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// Splits at spaces; runs of them yield no empty words. The results are views into `t` and last no
// longer than its text.
std::vector<std::string_view> words(std::string_view t) {
  std::vector<std::string_view> out;
  while (!t.empty()) {
    const auto space = t.find(' ');
    if (space != 0) out.push_back(t.substr(0, space));
    if (space == std::string_view::npos) break;
    t.remove_prefix(space + 1);
  }
  return out;
}

// Finds the table entry that `pt` belongs to, as the codec itself or as its RTX type, and sets
// `rtx` to say which; on a miss `rtx` is left alone. The pointer stays valid because the tables
// are static and the loop iterates them by reference.
const OfferedCodec* offered(std::size_t line, std::uint8_t pt, bool& rtx) {
  for (const auto& c : line == 0 ? whip_video_codecs() : whip_audio_codecs()) {
    if (c.payload_type == pt) return rtx = false, &c;
    if (c.rtx == pt) return rtx = true, &c;
  }
  return nullptr;
}

}  // namespace

// Order is preference: payload_type_for takes the first agreed entry with packetization mode 1.
// Payload types and RTX types must stay unique across both tables, since they share one bundled
// transport and offered stops at the first match.
const std::vector<OfferedCodec>& whip_video_codecs() {
  static const std::vector<OfferedCodec> codecs = {
      {127, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f", 121},
      {125, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42001f", 107},
      {108, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f", 109},
      {124, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42e01f", 120},
      {123, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=4d001f", 119},
      {35, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=4d001f", 36},
      {114, WebRtcCodec::H264, "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=64001f", 115},
      {102, WebRtcCodec::H265, "", 103},
  };
  return codecs;
}

const std::vector<OfferedCodec>& whip_audio_codecs() {
  static const std::vector<OfferedCodec> codecs = {{111, WebRtcCodec::Opus, "minptime=10;useinbandfec=1", std::nullopt}};
  return codecs;
}

std::string write_whip_offer(const WhipOffer& o) {
  std::string out = fmt::format("v=0\r\no=- {} 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n", o.session_id);
  // The group names the mids 0 and 1 passed to write_line below, so the two must change together.
  out += "a=group:BUNDLE 0 1\r\na=extmap-allow-mixed\r\na=msid-semantic: WMS corvalith\r\n";
  write_line(out, "video", whip_video_codecs(), o, 0);
  write_line(out, "audio", whip_audio_codecs(), o, 1);
  return out;
}

// Walks the text line by line, with CRLF or bare LF endings, skipping blank lines. Line types
// other than "m" and "a" are ignored after the "v=0" check. A malformed m= line fails the whole
// parse, while a malformed extmap or rtpmap is just skipped.
std::optional<SdpAnswer> parse_sdp(std::string_view text) {
  SdpAnswer a;
  SdpMedia session;  // session-level attributes, copied to lines that lack them
  bool first = true;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.size() < 2 || line[1] != '=') return std::nullopt;
    if (first) {
      if (line != "v=0") return std::nullopt;
      first = false;
      continue;
    }
    const char type = line[0];
    const std::string_view value = line.substr(2);
    if (type == 'm') {
      const auto w = words(value);
      // Kind, port and protocol are required; payload types start at the fourth word. The protocol
      // isn't looked at.
      if (w.size() < 3) return std::nullopt;
      SdpMedia m;
      m.kind = std::string(w[0]);
      unsigned port = 0;
      // Parsing stops at the first character that isn't a digit, so a port with a count, "9/2",
      // reads as 9.
      const auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), port);
      if (ec != std::errc() || port > 65535) return std::nullopt;
      m.port = static_cast<std::uint16_t>(port);
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (auto pt = small_number(w[i])) m.payload_types.push_back(*pt);
      }
      a.media.push_back(std::move(m));
      continue;
    }
    if (type != 'a') continue;
    // Attributes before the first m= line go to `session`, later ones to the latest media line.
    // The reference is taken anew for each line because push_back can move the elements.
    SdpMedia& at = a.media.empty() ? session : a.media.back();
    const auto colon = value.find(':');
    const std::string_view name = value.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
    if (name == "sendonly" || name == "recvonly" || name == "sendrecv" || name == "inactive") {
      at.direction = std::string(name);
    } else if (name == "mid") {
      at.mid = std::string(rest);
    } else if (name == "ice-ufrag") {
      at.ice_ufrag = std::string(rest);
    } else if (name == "ice-pwd") {
      at.ice_pwd = std::string(rest);
    } else if (name == "fingerprint") {
      at.fingerprint = std::string(rest);
    } else if (name == "setup") {
      at.setup = std::string(rest);
    } else if (name == "candidate") {
      at.candidates.emplace_back(rest);
    } else if (name == "ice-lite") {
      a.ice_lite = true;
    } else if (name == "simulcast") {
      // "recv h;l" (alternatives after a comma count as their first; "~" marks a paused layer)
      const auto w = words(rest);
      if (w.size() >= 2 && w[0] == "recv") {
        std::string_view list = w[1];
        while (!list.empty()) {
          const auto semi = list.find(';');
          std::string_view layer = list.substr(0, semi);
          // Takes the first alternative before removing the pause mark: "~h,m;l" gives the layers
          // "h" and "l".
          layer = layer.substr(0, layer.find(','));
          if (layer.starts_with('~')) layer.remove_prefix(1);
          if (!layer.empty()) at.simulcast_rids.emplace_back(layer);
          list.remove_prefix(semi == std::string_view::npos ? list.size() : semi + 1);
        }
      }
    } else if (name == "extmap") {
      const auto space = rest.find(' ');
      if (space == std::string_view::npos) continue;
      std::string_view id = rest.substr(0, space);
      // Drops an optional direction after the id, so "10/recvonly" reads as 10.
      id = id.substr(0, id.find('/'));
      const auto w = words(rest.substr(space + 1));
      if (auto n = small_number(id); n && !w.empty()) at.extmaps.emplace_back(*n, std::string(w[0]));
    } else if (name == "rtpmap") {
      const auto space = rest.find(' ');
      if (space == std::string_view::npos) continue;
      if (auto pt = small_number(rest.substr(0, space))) at.rtpmaps.emplace_back(*pt, std::string(rest.substr(space + 1)));
    }
  }
  if (a.media.empty()) return std::nullopt;
  // Fills the gaps only once all lines are read, so a media line's own value wins over the
  // session's. With no direction at either level the SDP default, "sendrecv", applies.
  for (auto& m : a.media) {
    if (m.ice_ufrag.empty()) m.ice_ufrag = session.ice_ufrag;
    if (m.ice_pwd.empty()) m.ice_pwd = session.ice_pwd;
    if (m.fingerprint.empty()) m.fingerprint = session.fingerprint;
    if (m.setup.empty()) m.setup = session.setup;
    if (m.direction.empty()) m.direction = session.direction.empty() ? "sendrecv" : session.direction;
  }
  return a;
}

// Stops at the first problem and returns it as text. The lines must come in the offer's order even
// when one is turned down, because the kind is checked before the port.
std::expected<void, std::string> check_whip_answer(const SdpAnswer& answer) {
  static constexpr std::string_view kKinds[] = {"video", "audio"};
  if (answer.media.size() != 2) return std::unexpected(fmt::format("{} media lines for 2", answer.media.size()));
  for (std::size_t i = 0; i < 2; ++i) {
    const SdpMedia& m = answer.media[i];
    if (m.kind != kKinds[i]) return std::unexpected(fmt::format("line {} is {}, not {}", i + 1, m.kind, kKinds[i]));
    if (m.port == 0) continue;  // a line the server turned down
    // A line without a direction was given "sendrecv" by parse_sdp, so it is refused here too.
    if (m.direction != "recvonly" && m.direction != "inactive") {
      return std::unexpected(fmt::format("the {} line is {} where only recvonly fits", m.kind, m.direction));
    }
    if (m.ice_ufrag.empty() || m.ice_pwd.empty()) return std::unexpected(std::string("no ICE credentials"));
    if (!m.fingerprint.starts_with("sha-256 ") && !m.fingerprint.starts_with("SHA-256 ")) {
      return std::unexpected(std::string("no SHA-256 fingerprint"));
    }
    // The offer says "actpass", which leaves the choice of DTLS role to the answerer; repeating
    // "actpass" would settle nothing.
    if (m.setup != "active" && m.setup != "passive") return std::unexpected(fmt::format("DTLS setup '{}'", m.setup));
    if (m.payload_types.empty()) return std::unexpected(fmt::format("no codec on the {} line", m.kind));
    for (const auto pt : m.payload_types) {
      bool rtx = false;
      // RTX payload types count as offered as well; which of the two it was doesn't matter here.
      if (!offered(i, pt, rtx)) return std::unexpected(fmt::format("payload type {} wasn't offered", pt));
    }
  }
  if (answer.media[0].port == 0 && answer.media[1].port == 0) return std::unexpected(std::string("both lines turned down"));
  return {};
}

// Gives none for a line that is absent or turned down, or when the answer kept no payload type of
// that codec. RTX types are not candidates. If the answer kept 125 and 108 for H.264, 125 has mode
// 0 and is only remembered, then 108 has mode 1 and is returned.
std::optional<std::uint8_t> payload_type_for(const SdpAnswer& answer, std::size_t line, WebRtcCodec codec) {
  if (line >= answer.media.size() || answer.media[line].port == 0) return std::nullopt;
  const auto& agreed = answer.media[line].payload_types;
  // In the offer's order, packetization mode 1 first.
  std::optional<std::uint8_t> other;
  for (const auto& c : line == 0 ? whip_video_codecs() : whip_audio_codecs()) {
    if (c.codec != codec || std::find(agreed.begin(), agreed.end(), c.payload_type) == agreed.end()) continue;
    if (c.fmtp.find("packetization-mode=1") != std::string::npos) return c.payload_type;
    // Keeps the first match without mode 1. H.265 and Opus end up here, as their fmtp names no
    // packetization mode.
    if (!other) other = c.payload_type;
  }
  return other;
}

}  // namespace corvalith::golive
