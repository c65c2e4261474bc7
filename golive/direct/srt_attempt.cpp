/*
 * Runs one SRT or SRTLA attempt from the address to its outcome. The first connection also serves
 * as a measurement: its round trip may call for a second connection with a longer latency. After
 * that the media loop and the statistics reader race over one shared socket, and the media loop's
 * result becomes the outcome. Failures before the race return the parser's or the connection's own
 * error.
 */
#include "golive/direct/srt_attempt.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "golive/direct/ts_media.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::direct"};
constexpr auto kStatsEvery = std::chrono::seconds(1);

std::string describe_links(const std::vector<LinkStat>& links) {
  std::string out;
  for (const auto& l : links) {
    if (!out.empty()) out += "; ";
    out += fmt::format("{} sent={} window={} up={}", l.name, l.sent, l.window, l.up);
  }
  return out.empty() ? "none" : out;
}

// The link figures once a second; never ends by itself.
async::Task<void> watch_srt_statistics(std::shared_ptr<SrtSocket> socket, StatusWriter& status) {
  // The counters are cumulative, so the first reading is only a baseline and figures start with
  // the second. A failed reading keeps the old baseline, and the next figures then cover a longer
  // span.
  std::optional<SrtSocket::Stats> previous;
  for (;;) {
    if (auto now = socket->stats()) {
      if (previous) {
        const LinkStats link = srt_link_stats(*previous, *now);
        status.modify([&link](DestinationStatus& s) { s.link = link; });
      }
      previous = now;
    }
    co_await async::sleep_for(kStatsEvery);
  }
}

// Sends on the blocking pool: a full send buffer holds a pool thread, never a
// worker that other destinations run on.
TsPayloadSink srt_sink(std::shared_ptr<SrtSocket> socket, std::string label) {
  return [socket = std::move(socket), label = std::move(label)](std::vector<Bytes> payloads)
             -> async::Task<std::expected<void, LinkError>> {
    // The job takes its own share of the socket, so the socket stays alive for as long as a pool
    // thread is sending on it.
    auto job = [socket, payloads = std::move(payloads)] {
      for (const auto& p : payloads) {
        // The first failed send drops the payloads after it, as the connection is then reported
        // broken.
        if (!socket->send(p)) return false;
      }
      return true;
    };
    auto run = async::spawn_blocking(std::move(job));
    auto sent = co_await std::move(run);
    // A job that gave no result and a job that returned false are treated alike. The label is read
    // from the closure after the wait, so the sink has to outlive its task; run_ts_media holds it
    // for that long.
    if (!sent || !*sent) co_return std::unexpected(LinkError{LinkErrorKind::Broken, label});
    co_return std::expected<void, LinkError>{};
  };
}

}  // namespace

std::optional<std::chrono::milliseconds> srt_latency_from_rtt(std::chrono::microseconds rtt) {
  // A round trip of 31,200 µs gives 124 ms here, cut down from 124.8, and 130 ms after rounding
  // up.
  const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(rtt * 4).count();
  const std::int64_t rounded = (ms + 9) / 10 * 10;
  // Compared after rounding: 116 ms becomes 120 and gives none, while 121 ms becomes 130 and is
  // used.
  if (rounded <= 120) return std::nullopt;
  return std::chrono::milliseconds(std::min<std::int64_t>(rounded, 8000));
}

LinkStats srt_link_stats(const SrtSocket::Stats& previous, const SrtSocket::Stats& now) {
  // A counter that went backwards counts as no change, which keeps the percentages from turning
  // negative.
  const auto delta = [](std::int64_t a, std::int64_t b) { return a > b ? a - b : 0; };
  // At least 1, so a second without packets doesn't divide by zero. With 2,000 sent and 30 lost,
  // the loss is 1.5 %.
  const double sent = static_cast<double>(std::max<std::int64_t>(1, delta(now.sent, previous.sent)));
  return LinkStats{
      .rtt_ms = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now.rtt).count()),
      .lost_pct = static_cast<float>(static_cast<double>(delta(now.lost, previous.lost)) * 100.0 / sent),
      .resent_pct = static_cast<float>(static_cast<double>(delta(now.resent, previous.resent)) * 100.0 / sent),
  };
}

async::Task<DirectOutcome> run_srt_attempt(const DirectDestination& d, MediaHub& hub, StatusWriter& status,
                                           std::uint64_t generation) {
  auto target = parse_direct_target(d.address);
  if (!target) co_return std::move(target.error());
  const std::string label = address_text(*target);
  auto connect = connect_direct(std::nullopt, d.address, d.key, *target);
  auto connection = co_await std::move(connect);
  if (!connection) co_return std::move(connection.error());

  const auto mode = parse_srt_mode(*target);
  if (query_option(*target, "latency") == nullptr && mode && *mode == SrtMode::Caller) {
    const auto measured = connection->socket.stats();
    // When the reading fails or the fitted latency is none, the first connection is kept.
    if (const auto latency = measured ? srt_latency_from_rtt(measured->rtt) : std::nullopt) {
      base::log_info(kTarget, "SRT delay follows the network dest={} latency_ms={}", d.id, latency->count());
      // The first connection is given up before the second is tried, so there is nothing to fall
      // back on: if the second fails, its error ends the attempt.
      connection->socket = SrtSocket();
      connection->srtla.reset();
      auto again = connect_direct(std::chrono::microseconds(*latency), d.address, d.key, *target);
      connection = co_await std::move(again);
      if (!connection) co_return std::move(connection.error());
    }
  }

  // Only the socket moves out. The SRTLA part stays in connection, so its link figures can still
  // be read after the race.
  auto socket = std::make_shared<SrtSocket>(std::move(connection->socket));
  auto media = run_ts_media(hub, generation, status, srt_sink(socket, label));
  auto race = async::first_of(std::move(media), watch_srt_statistics(socket, status));
  auto ended = co_await std::move(race);
  DirectOutcome outcome = std::move(std::get<0>(ended));
  if (connection->srtla) {
    base::log_info(kTarget, "SRTLA: how the connections did dest={} links={}", d.id,
                   describe_links(link_stats_snapshot(*connection->srtla->stats())));
  }
  co_return outcome;
}

}  // namespace corvalith::golive
