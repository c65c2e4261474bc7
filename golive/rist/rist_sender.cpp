/*
 * Sends a live stream to a RIST receiver as RTP, over one or more links, and resends what the
 * receiver reports missing. run_rist_attempt resolves the address, binds the sockets and hands
 * them to run_rist_session, which races the media against a Control; whichever ends first gives
 * the outcome. Both sides share one RistConnection: the media side numbers packets and keeps
 * recent ones under resend_lock, and the control side looks them up there. Control also sends the
 * reports, drives the login and turns the counters into link statistics.
 */
#include "golive/rist/rist_sender.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <shared_mutex>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "golive/direct/rist_options.hpp"
#include "golive/direct/ts_media.hpp"
#include "golive/rist/rist_login.hpp"
#include "golive/rist/rtcp.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::rist"};
constexpr auto kReportEvery = std::chrono::milliseconds(250);
constexpr auto kTickEvery = std::chrono::seconds(1);
constexpr auto kLoginLimit = std::chrono::seconds(10);
constexpr auto kReceivePause = std::chrono::milliseconds(50);
constexpr std::size_t kControlQueue = 256;
constexpr std::size_t kDatagram = 2048;

using Clock = std::chrono::steady_clock;

struct Received {
  Bytes datagram;
  SocketAddress from;
};

std::mt19937_64& random_source() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return random;
}

// True as well when there is no login to wait for, so callers can use it as the one condition for
// sending media.
bool logged_in(RistConnection& c) {
  if (!c.main || !c.main->login) return true;
  std::lock_guard lock(c.main->login_lock);
  return c.main->authenticated;
}

// Each socket's datagrams into the control queue; a failed receive pauses
// before the next. Ends when the queue has no reader.
async::Task<void> rist_receive_pump(std::shared_ptr<UdpSocket> socket, async::QueueSender<Received> to_control) {
  std::array<std::uint8_t, kDatagram> buffer{};
  for (;;) {
    auto receive = socket->receive_from(buffer);
    auto got = co_await std::move(receive);
    if (!got) {
      co_await async::sleep_for(kReceivePause);
      continue;
    }
    // The bytes are copied out because the next receive overwrites the buffer while this item may
    // still be queued.
    Received item{Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->first)), got->second};
    auto send = to_control.send(std::move(item));
    auto sent = co_await std::move(send);
    if (!sent) co_return;
  }
}

// Every socket's pump side by side on the caller's strand, beside the sends;
// they end with the control side.
async::Task<void> run_pumps(const std::vector<std::shared_ptr<UdpSocket>>& sockets, std::size_t from,
                            async::QueueSender<Received> to_control) {
  // With no sockets this waits forever instead of returning, because the race in run() must be
  // ended by the control loop.
  if (from >= sockets.size()) {
    async::Notify never;
    co_await never.wait();
  }
  if (from + 1 == sockets.size()) {
    auto pump = rist_receive_pump(sockets[from], std::move(to_control));
    co_await std::move(pump);
    co_return;
  }
  // Each level races one pump against the rest: three sockets give pump 0 against (pump 1 against
  // pump 2). Each pump sends into the same queue, and the last one takes over the sender it was
  // given.
  auto race = async::first_of(rist_receive_pump(sockets[from], to_control),
                              run_pumps(sockets, from + 1, to_control));
  co_await std::move(race);
}

// Failed sends are ignored: the receiver may still get the bytes over another link, and reports
// and login starts are repeated by the timers.
void send_to_every(const std::vector<std::shared_ptr<UdpSocket>>& sockets, ByteView bytes, const SocketAddress& to) {
  for (const auto& s : sockets) (void)s->try_send_to(bytes, to);
}

// The control side of one connection: a single loop owns the timers, the round trip and the
// previous counters, so these need no lock. What it shares with the media side goes through the
// connection's atomics and locks.
class Control {
 public:
  Control(std::shared_ptr<RistConnection> c, StatusWriter& status, std::vector<std::shared_ptr<UdpSocket>> sockets,
          SocketAddress address)
      : c_(std::move(c)), status_(status), sockets_(std::move(sockets)), address_(address) {}

  async::Task<DirectOutcome> run() {
    start_ = Clock::now();
    // The queue's reader lives in this frame, so the pumps have one for as long as the race runs.
    // That makes the control loop the side that ends first, which taking alternative 0 below
    // relies on.
    auto [to_control, queue] = async::bounded_queue<Received>(kControlQueue);
    auto pumps = run_pumps(sockets_, 0, std::move(to_control));
    auto loop = control_loop(queue);
    auto race = async::first_of(std::move(loop), std::move(pumps));
    auto ended = co_await std::move(race);
    co_return std::move(std::get<0>(ended));
  }

 private:
  async::Task<DirectOutcome> control_loop(async::QueueReceiver<Received>& queue) {
    // Both timers are due at once, so a report and a tick go out before the first wait. After each
    // piece of work the loop reads the clock again, which lets an overdue timer run before the
    // next datagram.
    auto next_report = start_;
    auto next_tick = start_;
    for (;;) {
      const auto now = Clock::now();
      if (now >= next_report) {
        report();
        // The next time is counted from the schedule, not from now, so small delays don't add up.
        // After a long stall the missed reports follow one after another.
        next_report += kReportEvery;
        continue;
      }
      if (now >= next_tick) {
        if (auto refusal = tick()) co_return std::move(*refusal);
        next_tick += kTickEvery;
        continue;
      }
      auto receive = async::with_timeout(queue.recv(), std::min(next_report, next_tick) - now);
      auto got = co_await std::move(receive);
      if (!got) continue;
      if (!*got) {
        // No pump is left: only the timers remain.
        auto pause = async::sleep_for(std::min(next_report, next_tick) - Clock::now());
        co_await std::move(pause);
        continue;
      }
      if (auto refusal = handle(std::move(**got))) co_return std::move(*refusal);
    }
  }

  void report() {
    Bytes compound = rtcp_sender_report(c_->ssrc, start_);
    put_bytes(compound, rist_echo_request(c_->ssrc));
    for (const auto& s : sockets_) {
      if (!c_->main) {
        (void)s->try_send_to(compound, address_);
        continue;
      }
      // Wrapping is done per socket because the main-profile packet carries that socket's own
      // local port, or 0 if it can't be read.
      const auto local = s->local_address();
      const Bytes wrapped = build_rist_packet(*c_->main, local ? local->port : 0, address_.port, compound);
      (void)s->try_send_to(wrapped, address_);
    }
  }

  // Runs once a second. Until the login succeeds it only asks for one, and the statistics wait; a
  // returned error ends the session.
  std::optional<LinkError> tick() {
    if (c_->main && c_->main->login && !logged_in(*c_)) {
      if (Clock::now() - start_ > kLoginLimit) {
        return LinkError{LinkErrorKind::Refused,
                         socket_address_text(address_) +
                             " didn't answer the login: is it set for a username (the main profile)?"};
      }
      // An EAPoL start frame: version 3, type 1 and a zero length. It asks the receiver to begin
      // with its identity request and is repeated on each tick, since a datagram can get lost.
      const Bytes start_frame{0x03, 0x01, 0x00, 0x00};
      send_to_every(sockets_, wrap_eapol_frame(*c_->main, start_frame), address_);
      return std::nullopt;
    }
    const std::uint64_t sent = c_->sent.load(), asked = c_->asked_again.load(), again = c_->sent_again.load();
    // Differences stop at zero and the divisor is at least 1, so a second without media doesn't
    // divide by zero. With 400 packets sent, 8 asked for and 6 resent since the last tick, lost is
    // 2 and resent 1.5 percent. A packet asked for twice counts twice.
    const auto delta = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };
    const double packets = static_cast<double>(std::max<std::uint64_t>(1, delta(sent, last_sent_)));
    const auto lost = static_cast<float>(static_cast<double>(delta(asked, last_asked_)) * 100.0 / packets);
    const auto resent = static_cast<float>(static_cast<double>(delta(again, last_again_)) * 100.0 / packets);
    last_sent_ = sent, last_asked_ = asked, last_again_ = again;
    // Without a measured round trip or a resend there is nothing to show yet, so the link's status
    // stays as it was. A resend before the first echo answer reports a round trip of 0.
    if (rtt_ || resent > 0) {
      const auto rtt_ms = rtt_ ? static_cast<std::uint32_t>(
                                     std::chrono::duration_cast<std::chrono::milliseconds>(*rtt_).count())
                               : 0U;
      status_.modify([&](DestinationStatus& s) { s.link = LinkStats{rtt_ms, lost, resent}; });
    }
    return std::nullopt;
  }

  std::optional<LinkError> handle(Received item) {
    // Only the IP address is compared, so answers from another port of the same host are accepted.
    if (item.from.ip != address_.ip) return std::nullopt;
    std::optional<Bytes> payload;
    if (!c_->main) {
      payload = std::move(item.datagram);
    } else {
      if (c_->main->login) {
        // A login frame is used up here and never reaches the RTCP parsing. The answers go out on
        // every socket, whichever one the request came in on.
        if (auto frame = eapol_payload(item.datagram)) {
          auto answers = rist_login_step(*c_->main, *frame);
          if (!answers) return LinkError{LinkErrorKind::Refused, answers.error()};
          for (const auto& a : *answers) send_to_every(sockets_, a, address_);
          return std::nullopt;
        }
      }
      payload = parse_rist_packet(*c_->main, item.datagram);
      if (!payload) return std::nullopt;
    }
    if (auto rtt = rist_echo_rtt(*payload)) rtt_ = *rtt;
    const std::vector<std::uint16_t> seqs = rist_nack_seqs(*payload);
    // Counts each sequence number asked for, including those no longer kept, so lost can be higher
    // than resent.
    c_->asked_again.fetch_add(seqs.size());
    for (const auto& packet : rist_packets_asked_for(*c_, seqs)) {
      // The kept packet is shared and may be asked for again, so the mark goes on a copy. Byte 11
      // is the last byte of the SSRC, which was chosen even, so setting its low bit adds exactly
      // one.
      Bytes again = *packet;
      again[11] |= 1;  // resends carry the SSRC one higher
      (void)rist_send_all(*c_, again);
      c_->sent_again.fetch_add(1);
    }
    return std::nullopt;
  }

  std::shared_ptr<RistConnection> c_;
  StatusWriter& status_;
  std::vector<std::shared_ptr<UdpSocket>> sockets_;
  SocketAddress address_;
  Clock::time_point start_;
  std::optional<std::chrono::microseconds> rtt_;
  // The counters as of the previous tick; the connection's own only grow, so each tick works from
  // the differences.
  std::uint64_t last_sent_ = 0, last_asked_ = 0, last_again_ = 0;
};

// The socket of one link for `peer`: any local address of its family, or on the named link.
std::expected<std::shared_ptr<UdpSocket>, std::string> bind_rist_socket(const async::Executor& executor,
                                                                        const SocketAddress& peer,
                                                                        const std::optional<std::string>& link) {
  if (link) {
    auto bound = bind_udp_on_link(executor, *link, peer);
    if (!bound) return std::unexpected(bound.error().text);
    return std::make_shared<UdpSocket>(std::move(*bound));
  }
  // Port 0 lets the system choose a free one, and the wildcard address must match the peer's
  // family.
  const SocketAddress any{peer.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), 0};
  auto bound = UdpSocket::bind(executor, any);
  if (!bound) return std::unexpected(bound.error().message());
  return std::make_shared<UdpSocket>(std::move(*bound));
}

}  // namespace

Bytes rist_rtp_packet(std::uint16_t seq, std::chrono::microseconds elapsed, std::uint32_t ssrc, ByteView payload) {
  // RTP version 2 with no padding, extension or contributing sources, then payload type 33
  // (MPEG-TS) with the marker clear.
  Bytes packet{0x80, 0x21};
  packet.reserve(12 + payload.size());
  put_u16(packet, seq);
  // A negative time becomes 0. The RTP clock runs at 90 kHz, so 1,000,000 µs give 90,000 ticks.
  // The product is computed in 64 bits and then cut to 32, so the timestamp wraps after about 13
  // hours, as RTP expects.
  const auto us = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  put_u32(packet, static_cast<std::uint32_t>(us * 9 / 100));
  put_u32(packet, ssrc);
  put_bytes(packet, payload);
  return packet;
}

// Sends the same bytes on each data socket and succeeds if at least one of them took the packet.
// An error comes back only when all of them failed, and it is the last one seen.
std::expected<void, std::error_code> rist_send_all(RistConnection& c, ByteView packet) {
  Bytes wrapped;
  ByteView out = packet;
  if (c.main) {
    // Media before the login is done is dropped but reported as success; an error here would end
    // the session while the login is still under way.
    if (!logged_in(c)) return {};
    wrapped = build_rist_packet(*c.main, kRistDataSourcePort, kRistDataDestinationPort, packet);
    out = wrapped;
  }
  if (c.data_sockets.empty()) return {};
  std::error_code last;
  bool any = false;
  for (const auto& s : c.data_sockets) {
    auto sent = s->try_send_to(out, c.data_address);
    if (sent) {
      any = true;
    } else {
      last = sent.error();
    }
  }
  if (any) return {};
  return std::unexpected(last);
}

// Numbers, sends and keeps one payload. If the send fails, the packet isn't kept and its number
// isn't used up. The timestamp follows the time of sending, counted from the sender's origin.
std::expected<void, LinkError> send_rist_rtp(RistSender& sender, ByteView payload) {
  RistConnection& c = *sender.connection;
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sender.origin);
  auto packet = share_bytes(rist_rtp_packet(sender.next_seq, elapsed, c.ssrc, payload));
  if (!rist_send_all(c, *packet)) return std::unexpected(LinkError{LinkErrorKind::Broken, sender.label});
  {
    std::lock_guard lock(c.resend_lock);
    // The oldest packet makes room first, so the store stays at its limit and a late request for a
    // dropped one finds nothing.
    if (c.resend.size() >= kRistResendRoom) c.resend.pop_front();
    c.resend.emplace_back(sender.next_seq, std::move(packet));
  }
  // The 16-bit number wraps from 65535 to 0, as RTP sequence numbers do.
  ++sender.next_seq;
  c.sent.fetch_add(1);
  return {};
}

// Returns the kept packets in the order asked for and skips numbers that are gone; a number listed
// twice gives its packet twice. The results share ownership, so the caller can send them after the
// lock is released, even if the media side drops them meanwhile.
std::vector<SharedBytes> rist_packets_asked_for(RistConnection& c, const std::vector<std::uint16_t>& seqs) {
  std::vector<SharedBytes> out;
  if (seqs.empty()) return out;
  std::lock_guard lock(c.resend_lock);
  for (const std::uint16_t seq : seqs) {
    const auto kept = std::find_if(c.resend.begin(), c.resend.end(), [seq](const auto& e) { return e.first == seq; });
    if (kept != c.resend.end()) out.push_back(kept->second);
  }
  return out;
}

async::Task<DirectOutcome> run_rist_session(RistSender sender, MediaHub& hub, std::uint64_t generation,
                                            StatusWriter& status, std::vector<std::shared_ptr<UdpSocket>> control,
                                            SocketAddress control_address) {
  // The sink and each coroutine it starts hold the sender through this pointer, so the sequence
  // number carries on from one batch to the next.
  auto shared = std::make_shared<RistSender>(std::move(sender));
  TsPayloadSink sink = [shared](std::vector<Bytes> payloads) -> async::Task<std::expected<void, LinkError>> {
    for (const auto& p : payloads) {
      // The first failed payload ends the batch, and the rest of it isn't sent.
      if (auto sent = send_rist_rtp(*shared, p); !sent) co_return std::unexpected(std::move(sent.error()));
    }
    co_return std::expected<void, LinkError>{};
  };
  // Declared before the race because the coroutine from side.run() works on this object, which has
  // to outlive it.
  Control side(shared->connection, status, std::move(control), control_address);
  auto media = run_ts_media(hub, generation, status, std::move(sink));
  auto race = async::first_of(std::move(media), side.run());
  auto ended = co_await std::move(race);
  if (ended.index() == 0) co_return std::move(std::get<0>(ended));
  co_return std::move(std::get<1>(ended));
}

async::Task<DirectOutcome> run_rist_attempt(const DirectDestination& d, MediaHub& hub, StatusWriter& status,
                                            std::uint64_t generation) {
  auto target = parse_direct_target(d.address);
  if (!target) co_return std::move(target.error());
  if (auto ok = check_rist_options(d.key, *target); !ok) co_return LinkError{LinkErrorKind::Invalid, ok.error()};
  const std::string label = address_text(*target);
  auto resolve = resolve_host(target->host, target->port);
  auto resolved = co_await std::move(resolve);
  if (!resolved || resolved->empty()) co_return LinkError{LinkErrorKind::Unreachable, label};

  auto c = std::make_shared<RistConnection>();
  c->main = new_rist_main_session(d.key, *target);
  c->data_address = resolved->front();
  SocketAddress control_address = c->data_address;
  // The simple profile sends RTCP to the port after the media port, such as 5001 for 5000. The
  // main profile carries both on one port.
  if (!c->main) control_address.port = static_cast<std::uint16_t>(control_address.port + 1);

  const auto executor = co_await async::asio::this_coro::executor;
  std::vector<std::shared_ptr<UdpSocket>> control;
  for (const auto& link : parse_via_links(*target)) {
    auto data = bind_rist_socket(executor, c->data_address, link);
    // In the main profile this is the same socket as the data, so media and control leave from one
    // local port. The simple profile binds a second one for its RTCP on the same link.
    std::expected<std::shared_ptr<UdpSocket>, std::string> reports = data;
    if (data && !c->main) reports = bind_rist_socket(executor, control_address, link);
    if (!data || !reports) {
      base::log_info(kTarget, "RIST: a connection isn't there dest={} via={} error={}", d.id,
                     link ? *link : "default", data ? reports.error() : data.error());
      // A link that can't be bound is logged and left out, so the session runs on the others; only
      // when none is left does the attempt fail. Both sockets are added together, so a link never
      // has data without control.
      continue;
    }
    c->data_sockets.push_back(*data);
    control.push_back(*reports);
  }
  if (c->data_sockets.empty()) {
    co_return LinkError{LinkErrorKind::Unreachable, label + " (none of the connections in via= is up)"};
  }
  auto& random = random_source();
  // An even SSRC leaves the low bit free for marking resends. The first sequence number is random,
  // as RTP advises.
  c->ssrc = static_cast<std::uint32_t>(random()) & ~1U;
  RistSender sender{label, Clock::now(), c, static_cast<std::uint16_t>(random())};
  auto session = run_rist_session(std::move(sender), hub, generation, status, std::move(control), control_address);
  co_return co_await std::move(session);
}

}  // namespace corvalith::golive
