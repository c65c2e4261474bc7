/*
 * Sends RTCP probes to a receiver and listens on the same socket until an echo answer gives the
 * round trip or the deadline passes. One loop does both: it sends when a probe is due and
 * otherwise waits for a datagram until the next probe or the deadline. With a login configured,
 * EAPoL frames go to rist_login_step and its answers go straight back. What was heard by the
 * deadline selects the error.
 */
#include "golive/rist/rist_probe.hpp"

#include <array>
#include <random>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/direct/rist_options.hpp"
#include "golive/rist/rist_login.hpp"
#include "golive/rist/rtcp.hpp"

namespace corvalith::golive {
namespace {

constexpr auto kProbeEvery = std::chrono::milliseconds(500);
constexpr auto kDeadline = std::chrono::seconds(3);
constexpr auto kLoginDeadline = std::chrono::seconds(6);
constexpr std::size_t kBuffer = 2048;

using Reach = std::expected<std::chrono::microseconds, LinkError>;

}  // namespace

async::Task<Reach> reach_rist(DirectDestination d) {
  auto t = parse_direct_target(d.address);
  if (!t) co_return std::unexpected(t.error());
  if (auto ok = check_rist_options(d.key, *t); !ok) co_return std::unexpected(LinkError{LinkErrorKind::Invalid, ok.error()});
  const std::string label = address_text(*t);
  auto resolve = resolve_host(t->host, t->port);
  auto resolved = co_await std::move(resolve);
  if (!resolved || resolved->empty()) co_return std::unexpected(LinkError{LinkErrorKind::Unreachable, label});
  auto session = new_rist_main_session(d.key, *t);
  SocketAddress peer = resolved->front();
  // Without a main session the probes are plain RTCP, so a receiver at port 5000 is probed at
  // 5001.
  if (!session) peer.port = static_cast<std::uint16_t>(peer.port + 1);  // the simple profile's RTCP port
  const auto executor = co_await async::asio::this_coro::executor;
  const SocketAddress any{peer.ip.v6 ? IpAddress{.v6 = true} : IpAddress::v4(0, 0, 0, 0), 0};
  auto socket = UdpSocket::bind(executor, any);
  if (!socket) co_return std::unexpected(LinkError{LinkErrorKind::Unreachable, label});
  const std::uint16_t local_port = socket->local_address() ? socket->local_address()->port : 0;
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The low bit stays clear because RIST marks resent packets by setting it.
  const auto ssrc = static_cast<std::uint32_t>(random()) & ~1U;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + (session && session->login ? kLoginDeadline : kDeadline);
  std::uint32_t unreadable = 0;
  std::array<std::uint8_t, kBuffer> buffer{};
  // The first probe is due at once. With one every 500 ms, the 3 s deadline leaves room for six,
  // at 0 to 2.5 s, since the deadline is checked before a probe is sent.
  auto next_probe = start;

  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    if (now >= next_probe) {
      Bytes probe = rtcp_sender_report(ssrc, start);
      put_bytes(probe, rist_echo_request(ssrc));
      if (session) probe = build_rist_packet(*session, local_port, peer.port, probe);
      (void)socket->try_send_to(probe, peer);
      next_probe += kProbeEvery;
      continue;
    }
    // Both times are still ahead here, as the checks above have passed, so the wait is positive.
    const auto wait = std::min(next_probe, deadline) - now;
    auto receive = async::with_timeout(socket->receive_from(buffer), wait);
    auto got = co_await std::move(receive);
    if (!got || !*got) continue;  // a probe is due, or the receive failed
    const auto [n, from] = **got;
    // Only the receiver's own port answers: another sender on this host (an
    // earlier session's keepalives reaching a reused port) is not its verdict.
    if (from != peer) continue;
    const ByteView datagram(buffer.data(), n);
    if (session && session->login) {
      // Login frames are taken out before parse_rist_packet sees the datagram, so they aren't
      // counted as unreadable. A refusal ends the probe at once instead of waiting for the
      // deadline.
      if (auto frame = eapol_payload(datagram)) {
        auto answers = rist_login_step(*session, *frame);
        if (!answers) co_return std::unexpected(LinkError{LinkErrorKind::Refused, answers.error()});
        for (const auto& a : *answers) (void)socket->try_send_to(a, peer);
        continue;
      }
    }
    std::optional<Bytes> inner;
    if (session) {
      inner = parse_rist_packet(*session, datagram);
    } else {
      inner = Bytes(datagram.begin(), datagram.end());
    }
    if (!inner) {
      ++unreadable;
      continue;
    }
    if (auto rtt = rist_echo_rtt(*inner)) co_return *rtt;
    ++unreadable;
  }
  // The passphrase is blamed only if one is in use and something came back from the peer. Silence
  // gives the general message, even when a wrong passphrase is the cause.
  bool passphrase = false;
  if (session) {
    std::shared_lock lock(session->crypto_lock);
    passphrase = session->crypto != nullptr;
  }
  if (passphrase && unreadable > 0) {
    co_return std::unexpected(
        LinkError{LinkErrorKind::Refused, label + " answered, but its answers don't open: check the passphrase."});
  }
  co_return std::unexpected(
      LinkError{LinkErrorKind::Unreachable, label + " (no answer: is the receiver listening, on this profile?)"});
}

}  // namespace corvalith::golive
