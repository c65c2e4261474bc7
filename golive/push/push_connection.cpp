/*
 * Opens, writes to and closes the byte stream beneath a publishing session, with a time limit on
 * each of these steps. connect_rtmp_server yields a plain or TLS stream. Packets made by the
 * session then pass from send_with_stats through send_session_result to send_session_results,
 * which writes them in order and adds to the connection's counters. While a send is under way, a
 * second coroutine watches the stop flag and reads the shared byte counter to refresh the rate.
 */
#include "golive/push/push_connection.hpp"

#include <algorithm>
#include <array>

#include "base/async/first_of.hpp"
#include "golive/conn/tcp_sockets.hpp"
#include "golive/net/network_links.hpp"

namespace corvalith::golive {
namespace {

constexpr auto kRefreshEvery = std::chrono::seconds(1);
constexpr auto kShortestRefresh = std::chrono::milliseconds(50);

// Time left until one second after the last measurement: 700 ms when that was 300 ms ago. When it
// was 1.2 s ago the remainder is negative, and the 50 ms floor keeps the loop from spinning.
std::chrono::steady_clock::duration until_refresh(const SendMeter& meter) {
  const auto left = meter.at + kRefreshEvery - std::chrono::steady_clock::now();
  return std::max<std::chrono::steady_clock::duration>(left, kShortestRefresh);
}

// Ends when the stop flag turns true; refreshes the rate on each timer meanwhile.
async::Task<void> stop_or_refresh(async::WatchReceiver<bool>& stop, StatusWriter& status, SendMeter& meter,
                                  const std::atomic<std::uint64_t>& counter) {
  bool watching = true;
  for (;;) {
    const auto wait = until_refresh(meter);
    if (watching) {
      auto race = async::first_of(stop.changed(), async::sleep_for(wait));
      auto got = co_await std::move(race);
      if (got.index() == 0) {
        if (!std::get<0>(got)) {
          watching = false;  // the flag's owner is gone: nothing will stop the send now
        } else if (stop.get()) {
          co_return;
        }
        // The wait is worked out again from meter.at, so waking early for the flag doesn't push
        // the next refresh back.
        continue;
      }
    } else {
      co_await async::sleep_for(wait);
    }
    refresh_destination_stats(status, meter, counter.load(std::memory_order_relaxed));
  }
}

}  // namespace

async::Task<std::expected<std::unique_ptr<ByteStream>, PushError>> connect_rtmp_server(RtmpTarget target) {
  TcpRoute route{std::nullopt, target.fixed_address, target.family};
  // The link is resolved before connecting, so a chosen link that is gone gives its own error and
  // not a connection over another route.
  if (target.bind) {
    auto link = resolve_bind_text(*target.bind);
    if (!link) co_return std::unexpected(PushError{PushErrorKind::LinkUnavailable, *target.bind, {}});
    route.link = link->name;
  }
  auto connect = async::with_timeout(connect_tcp(target.host, target.port, route), kConnectLimit);
  auto connected = co_await std::move(connect);
  // The outer result is empty when the time ran out, and the inner one holds the error of the
  // connection itself.
  if (!connected) co_return std::unexpected(PushError{PushErrorKind::Timeout, target.host, {}});
  if (!*connected) co_return std::unexpected(push_error_from_io(connected->error(), target.host));
  if (!target.tls) co_return std::move(**connected);
  // TLS gets a fresh limit of its own, so both steps together can take up to 20 s.
  auto secure = async::with_timeout(start_tls(std::move(**connected), target.host), kConnectLimit);
  auto secured = co_await std::move(secure);
  if (!secured) co_return std::unexpected(PushError{PushErrorKind::Timeout, target.host, {}});
  if (!*secured) co_return std::unexpected(PushError{PushErrorKind::SecureFailed, target.host, {}});
  co_return std::move(**secured);
}

async::Task<std::expected<std::vector<rtmp::ClientEvent>, PushError>> send_session_results(
    PushConnection& c, rtmp::ClientResults results) {
  std::vector<rtmp::ClientEvent> events;
  for (auto& r : results) {
    if (auto* packet = std::get_if<rtmp::OutboundPacket>(&r)) {
      auto write = write_all(*c.stream, packet->bytes, c.sent_counter.get());
      // The limit applies per packet, so three packets may take up to 30 s. A server that stops
      // reading shows up here as Stalled.
      auto bounded = async::with_timeout(std::move(write), kPacketLimit);
      auto wrote = co_await std::move(bounded);
      if (!wrote) co_return std::unexpected(PushError{PushErrorKind::Stalled, c.label, {}});
      if (!*wrote) co_return std::unexpected(PushError{PushErrorKind::Broke, c.label, {}});
      // Added only after the whole packet is written, unlike sent_counter, which is handed to
      // write_all and read by the rate refresh during the write.
      c.written_total += packet->bytes.size();
    } else if (auto* event = std::get_if<rtmp::ClientEvent>(&r)) {
      events.push_back(std::move(*event));
    }
  }
  co_return events;
}

async::Task<std::expected<void, PushError>> send_session_result(PushConnection& c, SessionOutcome outcome) {
  // A session error arrives here before any bytes exist, so nothing is written for it.
  if (!outcome) co_return std::unexpected(session_error(c));
  rtmp::ClientResults one;
  one.push_back(std::move(*outcome));
  auto send = send_session_results(c, std::move(one));
  auto sent = co_await std::move(send);
  if (!sent) co_return std::unexpected(sent.error());
  co_return std::expected<void, PushError>{};
}

async::Task<SendResult> send_with_stats(PushConnection& c, SessionOutcome outcome, async::WatchReceiver<bool>& stop,
                                        StatusWriter& status, SendMeter& meter) {
  auto send = send_session_result(c, std::move(outcome));
  auto watch = stop_or_refresh(stop, status, meter, *c.sent_counter);
  // The watcher returns only for a stop, so index 1 means that the send had not finished.
  auto got = co_await async::first_of(std::move(send), std::move(watch));
  if (got.index() == 1) co_return SendResult(Stopped{});
  auto& sent = std::get<0>(got);
  if (!sent) co_return SendResult(std::move(sent.error()));
  co_return SendResult(Sent{});
}

PushError session_error(const PushConnection& c) { return {PushErrorKind::NotRtmp, c.label, {}}; }

async::Task<void> close_push_stream(std::unique_ptr<ByteStream> stream) {
  // The stream is passed as an argument and not captured, because a coroutine lambda's captures
  // die with the lambda object while its parameters are kept in the coroutine.
  auto drain = [](ByteStream& s) -> async::Task<void> {
    co_await s.shutdown_send();
    std::array<std::uint8_t, 4096> scratch{};
    for (;;) {
      // Reading on until the server closes matters because closing a TCP socket with unread data
      // can reset the connection and lose the last bytes sent.
      auto n = co_await s.read_some(scratch);
      if (!n || *n == 0) co_return;
    }
  };
  auto bounded = async::with_timeout(drain(*stream), kCloseLimit);
  (void)co_await std::move(bounded);
}

std::unique_ptr<async::Runtime> build_worker_runtime(std::string thread_name, std::size_t workers) {
  async::RuntimeOptions options;
  // A request for 0 workers becomes 1, since a runtime without threads would run nothing.
  options.workers = std::max<std::size_t>(workers, 1);
  options.name = std::move(thread_name);
  return std::make_unique<async::Runtime>(std::move(options));
}

}  // namespace corvalith::golive
