/*
 * Keeps the bonding state as plain functions over a state and a given time, which makes it
 * testable without sockets or waiting. Sends are logged per link by sequence number;
 * acknowledgements and losses are looked up in those logs and move the link's window, and the
 * window over the packets in flight decides which link is picked next. Registration runs beside
 * this: a request from the receiver starts a REG1, the matching REG2 completes the group id, and
 * the ticks repeat what got no answer. Callers must pass link indexes that exist in the state.
 */
#include "golive/srt/srtla_state.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

using std::chrono::seconds;
constexpr std::int64_t kQuietSeconds = 4;
// Used twice: how long a REG1 waits for its answer, and how long new ones are held back after a
// group was accepted.
constexpr auto kRegWait = seconds(4);
constexpr std::int32_t kMaxWindow = 60000;
constexpr std::int32_t kMinWindow = 1000;
constexpr std::int32_t kWindowMultiplier = 1000;
// In the window's unit of thousandths, so a loss costs a tenth of a packet.
constexpr std::int32_t kNakPenalty = 100;
constexpr std::uint32_t kMaxNakRange = 1024;
// Each number is looked for in every link's log: one datagram can't ask for more.
constexpr std::uint64_t kMaxNakNumbers = 4096;

// Truncates: 3.9 s of silence counts as 3 and is still live, 4.0 s is not.
std::int64_t whole_seconds(SrtlaClock::duration d) { return std::chrono::duration_cast<seconds>(d).count(); }

std::uint16_t type_of(ByteView d) { return static_cast<std::uint16_t>(be16(d, 0)); }

// Starts over at the smallest window, not the initial 20,000, so a returning link has to earn its
// share. The total of packets sent is kept.
void reset_link(SrtlaLink& l) {
  l.last_rcvd.reset();
  l.window = kMinWindow;
  l.in_flight = 0;
  l.pkt_log.fill(-1);
}

// The first link (in list order) whose log holds `seq`: the entry is cleared.
SrtlaLink* take_from_logs(SrtlaState& s, std::int32_t seq, std::size_t& slot) {
  for (auto& l : s.links) {
    for (std::size_t back = 0; back < kSrtlaLogSize; ++back) {
      // Walks from the newest entry back. Adding the log size first keeps the unsigned value from
      // wrapping: with pkt_idx 0 the first slot looked at is 255.
      const std::size_t i = (l.pkt_idx + kSrtlaLogSize - 1 - back) % kSrtlaLogSize;
      if (l.pkt_log[i] == seq) {
        // The slot is reported here and emptied by the caller.
        slot = i;
        return &l;
      }
    }
  }
  return nullptr;
}

void on_srtla_ack(SrtlaState& s, ByteView d) {
  for (std::size_t at = 4; at + 4 <= d.size(); at += 4) {
    const auto seq = static_cast<std::int32_t>(be32(d, at));
    bool found = false;
    for (auto& l : s.links) {
      // Once the number is found the other logs are not searched, but the loop goes on because
      // each heard link still gains its 1 below.
      if (!found) {
        for (std::size_t back = 0; back < kSrtlaLogSize; ++back) {
          const std::size_t i = (l.pkt_idx + kSrtlaLogSize - 1 - back) % kSrtlaLogSize;
          if (l.pkt_log[i] != seq) continue;
          l.pkt_log[i] = -1;
          l.in_flight = std::max(l.in_flight - 1, 0);
          // Grows faster while the link is filled beyond its window. With a window of 20,000 and
          // 22 in flight, the acknowledgement leaves 21, and 21,000 exceeds 20,000, so the window
          // gains 29 here and 1 below.
          if (l.in_flight * kWindowMultiplier > l.window) l.window += 29;
          found = true;
          break;
        }
      }
      if (l.last_rcvd) l.window = std::min(l.window + 1, kMaxWindow);
    }
  }
}

// Treats the number as cumulative: entries below it are cleared on all links. Recounting the rest
// also corrects in_flight for entries lost to NAKs or overwritten in the ring.
void on_srt_ack(SrtlaState& s, ByteView d) {
  const auto acked = static_cast<std::int32_t>(be32(d, 16));
  for (auto& l : s.links) {
    std::int32_t left = 0;
    for (auto& e : l.pkt_log) {
      if (e != -1 && e < acked) e = -1;
      if (e != -1) ++left;
    }
    l.in_flight = left;
  }
}

void lost(SrtlaState& s, std::uint32_t seq) {
  std::size_t slot = 0;
  if (SrtlaLink* l = take_from_logs(s, static_cast<std::int32_t>(seq), slot)) {
    // Emptying the slot means a repeated NAK for this number doesn't cost the link again.
    // in_flight stays as it is until the next SRT ACK recounts it.
    l->pkt_log[slot] = -1;
    l->window = std::max(l->window - kNakPenalty, kMinWindow);
  }
}

void on_srt_nak(SrtlaState& s, ByteView d) {
  std::size_t at = 16;
  std::uint64_t left = kMaxNakNumbers;
  while (at + 4 <= d.size() && left > 0) {
    const std::uint32_t word = be32(d, at);
    at += 4;
    // A clear top bit is a single lost number; a set one starts a range whose end is the next
    // word.
    if ((word & 0x80000000U) == 0) {
      lost(s, word);
      --left;
      continue;
    }
    const std::uint32_t first = word & 0x7FFFFFFFU;
    // A range cut off at the end of the datagram counts as its first number alone.
    std::uint32_t last = first;
    if (at + 4 <= d.size()) {
      last = be32(d, at);
      at += 4;
    }
    if (last < first) continue;
    // The 64-bit sums can't overflow near the top of the range. Since left is at least 1 here, end
    // is not below first.
    const std::uint64_t end = std::min({std::uint64_t{first} + kMaxNakRange, std::uint64_t{last}, first + left - 1});
    for (std::uint64_t n = first; n <= end; ++n) lost(s, static_cast<std::uint32_t>(n));
    left -= end - first + 1;
  }
}

}  // namespace

bool SrtlaLink::live(SrtlaClock::time_point now) const {
  return last_rcvd && whole_seconds(now - *last_rcvd) < kQuietSeconds;
}

Bytes build_srtla_reg_packet(std::uint16_t type, const SrtlaGroupId& group_id) {
  Bytes out;
  out.reserve(2 + group_id.size());
  put_u16(out, type);
  put_bytes(out, group_id);
  return out;
}

std::optional<std::size_t> select_srtla_link(const SrtlaState& s, SrtlaClock::time_point now) {
  std::optional<std::size_t> best;
  std::int32_t best_score = 0;
  for (std::size_t i = 0; i < s.links.size(); ++i) {
    const auto& l = s.links[i];
    if (!l.live(now)) continue;
    // The added 1 avoids dividing by zero on an idle link. A window of 20,000 scores 20,000 with
    // nothing in flight and 1,000 with 19.
    const std::int32_t score = l.window / (l.in_flight + 1);
    if (!best || score > best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

void note_srtla_sent(SrtlaState& s, std::size_t link, ByteView d, SrtlaClock::time_point now) {
  auto& l = s.links[link];
  l.last_sent = now;
  ++l.sent;
  // A clear top bit marks an SRT data packet, whose first word is its sequence number. Control
  // packets are counted as sent but not logged.
  if (d.size() >= 4 && (d[0] & 0x80) == 0) {
    l.pkt_log[l.pkt_idx] = static_cast<std::int32_t>(be32(d, 0));
    l.pkt_idx = (l.pkt_idx + 1) % kSrtlaLogSize;
    ++l.in_flight;
  }
}

// Clearing the time alone keeps window and log, and the next tick won't report the link as quiet;
// it goes back to announcing the group.
void note_srtla_send_failed(SrtlaState& s, std::size_t link) { s.links[link].last_rcvd.reset(); }

ControlResult handle_srtla_control(SrtlaState& s, std::size_t link, ByteView d, SrtlaClock::time_point now) {
  ControlResult r;
  if (d.size() < 2) {
    s.links[link].last_rcvd = now;
    r.pass_on = true;
    return r;
  }
  const std::uint16_t type = type_of(d);
  // A REG2 of another size falls through and is treated as SRT traffic.
  if (type == kSrtlaReg2 && d.size() == 2 + s.group_id.size()) {
    // The answer must come on the link that asked and repeat the first 128 bytes of our id; the
    // receiver supplies the rest.
    if (s.pending && s.pending->first == link &&
        std::equal(d.begin() + 2, d.begin() + 2 + 128, s.group_id.begin())) {
      std::copy(d.begin() + 2, d.end(), s.group_id.begin());
      for (std::size_t i = 0; i < s.links.size(); ++i) r.sends.push_back({i, build_srtla_reg_packet(kSrtlaReg2, s.group_id)});
      s.pending.reset();
      s.next_reg = now + kRegWait;
    }
    return r;
  }
  if (type == kSrtlaRegNgp) {
    const bool any_live = std::any_of(s.links.begin(), s.links.end(), [&](const SrtlaLink& l) { return l.live(now); });
    if (!any_live && !s.pending && now >= s.next_reg) {
      s.pending = std::pair{link, now + kRegWait};
      r.sends.push_back({link, build_srtla_reg_packet(kSrtlaReg1, s.group_id)});
    }
    return r;
  }
  // Reached after the registration returns above, so a REG2 or NGP doesn't make a link live, while
  // a REG3 does.
  s.links[link].last_rcvd = now;
  switch (type) {
    case kSrtlaAck:
      if (d.size() >= 8) on_srtla_ack(s, d);
      return r;
    case kSrtlaReg3:
    case kSrtlaRegErr:
    case kSrtlaKeepalive:
      return r;
    case kSrtAck:
      if (d.size() >= 20) on_srt_ack(s, d);
      r.pass_on = true;
      return r;
    case kSrtNak:
      on_srt_nak(s, d);
      r.pass_on = true;
      return r;
    default:
      r.pass_on = true;
      return r;
  }
}

TickResult srtla_tick(SrtlaState& s, SrtlaClock::time_point now) {
  TickResult r;
  // Expired before it is read below, so the links resume REG2 in this same tick.
  if (s.pending && s.pending->second < now) s.pending.reset();
  const bool reg1_waiting = s.pending.has_value();
  for (std::size_t i = 0; i < s.links.size(); ++i) {
    auto& l = s.links[i];
    if (l.live(now)) {
      if (whole_seconds(now - l.last_sent) >= 1) {
        l.last_sent = now;
        Bytes keepalive;
        put_u16(keepalive, kSrtlaKeepalive);
        r.sends.push_back({i, std::move(keepalive)});
      }
      continue;
    }
    // A set time on a link that isn't live means it has just gone quiet. The reset clears it, so
    // the link is reported once per outage.
    if (l.last_rcvd) {
      r.went_quiet.push_back(l.name);
      reset_link(l);
    }
    if (whole_seconds(now - l.last_sent) < 1) continue;
    l.last_sent = now;
    if (!reg1_waiting) {
      r.sends.push_back({i, build_srtla_reg_packet(kSrtlaReg2, s.group_id)});
    } else if (s.pending->first == i) {
      // While a REG1 is out, its own link repeats it and the others hold back.
      r.sends.push_back({i, build_srtla_reg_packet(kSrtlaReg1, s.group_id)});
    }
  }
  return r;
}

std::vector<LinkStat> srtla_link_stats(const SrtlaState& s, SrtlaClock::time_point now) {
  std::vector<LinkStat> out;
  for (const auto& l : s.links) out.push_back({l.name, l.sent, l.window / 1000, l.live(now)});
  return out;
}

}  // namespace corvalith::golive
