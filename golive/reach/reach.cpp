/*
 * Tries a destination the way a real connection would begin and turns the outcome into a report
 * with a time and a sentence. test_reach picks the path from the address: direct kinds have their
 * options checked first and go on to SRT, RIST or WHIP, while everything else is treated as RTMP.
 * Each path returns a failure report at its first problem, so later steps may rely on the values
 * of earlier ones. Nothing is shared between calls.
 */
#include "golive/reach/reach.hpp"

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/text/whitespace.hpp"
#include "golive/conn/rtmp_handshake_io.hpp"
#include "golive/push/push_connection.hpp"
#include "golive/rist/rist_probe.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/srt/srt_connection.hpp"
#include "golive/whip/whip_reach.hpp"

namespace corvalith::golive {

std::chrono::microseconds reach_configured_latency(const DirectTarget& target) {
  if (const std::string* value = query_option(target, "latency")) {
    // The value counts as microseconds, so 200000 gives 200 ms. One above INT64_MAX would turn
    // negative in the cast, so it falls back to the default like text does.
    if (const auto us = parse_plus_decimal(*value); us && *us <= static_cast<std::uint64_t>(INT64_MAX)) {
      return std::chrono::microseconds(static_cast<std::int64_t>(*us));
    }
  }
  return std::chrono::milliseconds(120);
}

async::Task<ReachReport> reach_rtmp(std::string address, std::chrono::milliseconds limit) {
  auto target = parse_rtmp_server_url(address);
  if (!target) co_return reach_failure(std::string(rtmp_url_error_text(target.error())));
  const auto start = std::chrono::steady_clock::now();
  auto connect = connect_rtmp_server(*target);
  auto stream = co_await std::move(connect);
  if (!stream) co_return reach_failure(describe_push_failure(stream.error()));
  // Taken before the handshake starts, so the time reported covers connecting alone, however
  // slowly the server then answers.
  const auto connect_time = std::max(std::chrono::steady_clock::duration::zero(), std::chrono::steady_clock::now() - start);
  auto shake = rtmp_handshake(**stream, rtmp::HandshakeRole::Client);
  // The limit bounds only the handshake; connect_rtmp_server runs outside it.
  auto bounded = async::with_timeout(std::move(shake), limit);
  auto done = co_await std::move(bounded);
  // An empty outer value is the time-out, an inner error a handshake that went wrong. The second
  // shows that something does listen there, which its sentence says.
  if (!done) co_return reach_failure(fmt::format("{} took too long to answer.", target->host));
  if (!*done) co_return reach_failure(fmt::format("{} answered, but {}.", target->host, describe_handshake_error(done->error())));
  co_return ReachReport{.ok = true,
                        .rtt_ms = reach_millis(connect_time),
                        .message = fmt::format("{} reachable. The key is checked when you go live.", target->host)};
}

async::Task<ReachReport> reach_srt(DirectDestination destination) {
  auto target = parse_direct_target(destination.address);
  if (!target) co_return reach_failure(target.error());
  auto mode = parse_srt_mode(*target);
  if (!mode) co_return reach_failure(mode.error());
  // Decided before connecting, because in listener mode this side would wait for a peer that may
  // never come.
  if (*mode == SrtMode::Listener) {
    co_return reach_failure(LinkError{
        LinkErrorKind::Invalid,
        fmt::format("This waits on port {} for your receiver to connect, so there's nothing to try from here.",
                    target->port)});
  }
  const auto configured = reach_configured_latency(*target);
  const auto start = std::chrono::steady_clock::now();
  auto connect = connect_direct(std::nullopt, destination.address, destination.key, *target);
  auto connection = co_await std::move(connect);
  if (!connection) co_return reach_failure(connection.error());
  // libsrt reports its starting estimate (100 ms) until data has flowed; a
  // caller's handshake is two round trips, so half its time is the one measured.
  const auto handshake = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const auto stats = connection->socket.stats();
  // For example, a handshake of 80 ms gives a round trip of 40 ms, and from that an advice of 160
  // ms if the address sets less.
  std::chrono::microseconds rtt = handshake / 2;
  // The socket's figure wins only if it is positive and not exactly the starting estimate. A true
  // round trip of exactly 100 ms can't be told apart from it and also uses half the handshake.
  if (stats && stats->rtt > std::chrono::microseconds(0) && stats->rtt != std::chrono::milliseconds(100)) rtt = stats->rtt;
  ReachReport report{.ok = true, .rtt_ms = reach_millis(rtt)};
  report.srt_latency_ms = srt_latency_advice(rtt, configured);
  report.message = fmt::format("SRT server reachable ({} ms).", *report.rtt_ms);
  if (report.srt_latency_ms) report.message += fmt::format(" Latency {} ms, unless the address sets one.", *report.srt_latency_ms);
  co_return report;
}

async::Task<ReachReport> test_reach(std::string address, std::string key) {
  const auto kind = direct_kind_of(address);
  // An address of no direct kind goes to the RTMP parser, which also words the refusal of unknown
  // schemes. The key isn't passed on.
  if (!kind) co_return co_await reach_rtmp(std::move(address));
  DirectDestination destination{.id = "test", .kind = *kind, .address = std::string(base::trim(address)), .key = key};
  // Bad options are reported before any connection is tried.
  if (auto checked = check_direct_options(destination); !checked) co_return reach_failure(checked.error());
  switch (*kind) {
    case DirectKind::Srt:
      co_return co_await reach_srt(std::move(destination));
    case DirectKind::Rist: {
      auto probe = reach_rist(std::move(destination));
      auto rtt = co_await std::move(probe);
      if (!rtt) co_return reach_failure(rtt.error());
      co_return ReachReport{.ok = true,
                            .rtt_ms = reach_millis(*rtt),
                            .message = fmt::format("RIST receiver reachable ({} ms).", reach_millis(*rtt))};
    }
    case DirectKind::Whip:
      // WHIP is handled after the switch.
      break;
  }
  // Has to be read before destination is moved into reach_whip. A key of spaces alone counts as no
  // token.
  const bool token = !base::trim(destination.key).empty();
  auto exchange = reach_whip(std::move(destination));
  auto took = co_await std::move(exchange);
  if (!took) co_return reach_failure(took.error());
  co_return ReachReport{.ok = true,
                        .rtt_ms = reach_millis(*took),
                        .message = fmt::format("Your WebRTC server took the offer{}.", token ? " and the token" : "")};
}

}  // namespace corvalith::golive
